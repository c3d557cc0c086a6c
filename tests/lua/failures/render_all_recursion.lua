-- An override that calls RenderAll again runs out of C stack: reported, and
-- the run ends with status 1.
CreateNode(Ball, "a")
function again(name) RenderAll() end
IRender.SetOveride("a", "again")
RenderAll()
print("after the pass")
