-- An __index met by RenderAll's lookup gives the node a shorter override.
CreateNode(Ball, "a")
Lib = setmetatable({}, {__index = function(t, k) IRender.SetOveride("a", "x") return {f = function() end} end})
IRender.SetOveride("a", "Lib.longer_name.f")
RenderAll()
RenderAll()
