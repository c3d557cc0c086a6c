-- An override's error is reported and the pass goes on, and so does the
-- script; the run still ends with status 1.
CreateNode(Ball, "a")
CreateNode(Ball, "b")
function broken(name) error("cannot draw " .. name, 0) end
IRender.SetOveride("a", "broken")
RenderAll()
print("drawn:", RenderCount("a"), RenderCount("b"))
