-- The globals table's __index deletes the node whose function is missing.
CreateNode(Ball, "a")
setmetatable(_G, {__index = function(t, k) DeleteNode("a") end})
IRender.SetOveride("a", "missing")
RenderAll()
