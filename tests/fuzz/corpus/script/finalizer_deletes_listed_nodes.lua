-- A finalizer deletes every node while ListNodes pushes their names.
for i = 1, 300 do CreateNode(Ball, "n" .. i) end
local p = newproxy(true)
getmetatable(p).__gc = function() for _, n in ipairs(ListNodes()) do DeleteNode(n) end end
p = nil
collectgarbage("setpause", 0)
ListNodes()
ListNodes(Ball, "Lamp")
