-- Finalizers run by RenderAll's own allocations use the script layer.
for i = 1, 30 do CreateNode(Ball, "n" .. i) IRender.SetOveride("n" .. i, "draw") end
function draw(n) local t = {n, n .. n} end
collectgarbage("setpause", 0)
for round = 1, 50 do
  local p = newproxy(true)
  getmetatable(p).__gc = function() DeleteNode("n" .. round % 30) CreateNode(Ball) RenderAll() ListNodes() end
  p = nil
  RenderAll()
end
