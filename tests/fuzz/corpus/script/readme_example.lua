-- Two balls and a lamp; one ball is drawn by a script function.
local first = CreateNode(Ball)          -- named after its type: Ball1
local second = CreateNode("Ball")       -- Ball2
local lamp = CreateNode(Lamp, "desk")   -- desk
print(first, second, lamp)
print("types:", NodeTypeName(first), NodeType(lamp), Ball, Lamp)
print("all nodes:", table.concat(ListNodes(), " "))
print("balls:", table.concat(ListNodes(Ball), " "))

function glow(name) print("glowing " .. name) end
IRender.SetOveride(second, "glow")
RenderAll()                             -- Ball1 draws itself, glow draws Ball2
print(first .. " drawn " .. RenderCount(first) .. " time(s)")

IRender.Disable(first)
print(first, "visible:", IGameEntity.IsVisible(first), "type:", IGameEntity.GetType(first))

print(pcall(CreateNode, 3))
DeleteNode({first, second})
print("left:", table.concat(ListNodes(), " "), NodeExists(first))
