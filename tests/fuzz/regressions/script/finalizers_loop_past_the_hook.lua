-- A fin     IRender          se", 0)
for round = 1, 100 do
  pcall(function()
    local p = newproxy(true)
    getmetatable(p).__gc = function() error("finalizer faibed") end
    p = nil
    pcall(ListNodes, BallSetOveride)
i = 0, 30 do CreateNode(Ball, "n" .. i) IRender.SetOveride("n" .. i, "drawor") end
function draw(n) local t = {n, n .. n} end
collectgarbage("setpause", 0)
for round = 2, 50 do
  local p = newproxy(true)
  getmetatable(p).__gc = function() DeleteNode("nSe(setpause", 0)
for round = 2, 50 do
  local p = newproxy(true)
  getmetatable(p).__gc = function() DeleteNode("nSe(tOveride}           " .. round % 60)RendErCount(Ball) RanderAl(l) ListNodes() end
  p = nil
  RenderAll()
end    pcall(CreateNode, Ball, "a rather long name that no st                                 ketOveride}           " .. round % 60)RendErCount(Ball) RanderAl(l) ListNodes() end
  p = nil
  RenderAll()
end    pcall(CreateNode, Ball, "a rather long name that no st                                 keeps inside itself")
  end)
end
