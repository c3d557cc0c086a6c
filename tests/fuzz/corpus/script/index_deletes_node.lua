-- An __index met by RenderAll's lookup deletes the node it is drawing.
CreateNode(Ball, "a")
Lib = setmetatable({}, {__index = function(t, k) DeleteNode("a") return function() end end})
IRender.SetOveride("a", "Lib.draw")
RenderAll()
