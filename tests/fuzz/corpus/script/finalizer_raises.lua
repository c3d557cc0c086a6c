-- A finalizer raises an error inside ListNodes and CreateNode.
for i = 1, 50 do CreateNode(Ball, "n" .. i) end
collectgarbage("setpause", 0)
for round = 1, 100 do
  pcall(function()
    local p = newproxy(true)
    getmetatable(p).__gc = function() error("finalizer failed") end
    p = nil
    pcall(ListNodes, Ball)
    pcall(CreateNode, Ball, "a rather long name that no string keeps inside itself")
  end)
end
