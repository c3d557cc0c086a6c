-- Long names in every message that quotes one.
local long = string.rep("x", 5000)
CreateNode(Ball, "a")
IRender.SetOveride("a", long)
RenderAll()
IGameEntity.GetID(long)
pcall(error, long)
