-- Messages that quote script text quote at most a few hundred bytes of it.
local long = string.rep("x", 1048576)
CreateNode(Ball, "a")
IRender.SetOveride("a", long)
RenderAll()
IRender.SetOveride("a", "")
IGameEntity.GetID(long)
function loud(name) error(string.rep("e", 300) .. " " .. name, 0) end
CreateNode(Ball, long)
IRender.SetOveride(long, "loud")
IRender.Disable("a")
RenderAll()
