-- Turning 12 into text runs a finalizer that deletes the node.
collectgarbage("setpause", 0)
for i = 1, 300 do
  if not NodeExists("a") then CreateNode(Ball, "a") end
  local p = newproxy(true)
  getmetatable(p).__gc = function() if NodeExists("a") then DeleteNode("a") end end
  p = nil
  IRender.SetOveride("a", 12 + i)
end
