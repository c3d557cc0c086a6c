-- Node registry from a script: naming, type lookup, errors, deletion, listing.
local function join(t) return table.concat(t, ",") end

-- Each case: a call, then its results (or the raised text) as a string.
local function try(f, ...)
  local r = {pcall(f, ...)}
  if not r[1] then return "error: " .. tostring(r[2]) end
  local parts = {}
  for i = 2, select("#", unpack(r)) do parts[#parts + 1] = tostring(r[i]) end
  return table.concat(parts, ",")
end

assert(Ball == 1 and Lamp == 2)
local cases = {
  {function() return CreateNode(1) end, "Ball1"},
  {function() return CreateNode(Ball) end, "Ball2"},
  {function() return CreateNode("Ball") end, "Ball3"},
  {function() return CreateNode(1.9) end, "Ball4"},
  {function() return CreateNode(Lamp, "rock") end, "rock"},
  {function() return CreateNode(Ball, "rock") end, "rock1"},
  {function() return CreateNode(Lamp, "Lamp") end, "Lamp1"},
  {function() return CreateNode(Lamp, 12) end, "12"},
  {function() return CreateNode(3) end, "error: [ERROR] Node::Create Unknown Node Type"},
  {function() return CreateNode("Rock") end, "error: [ERROR] Node::Create Unknown Node Type"},
  {function() return CreateNode({}) end, "error: [ERROR] Node::Create Passed incorrect parameter"},
  {function() return CreateNode() end, ""},  -- prints the count line
  {function() return NodeType("rock1"), NodeTypeName("rock1") end, "1,Ball"},
  {function() return NodeType(12), NodeTypeName(12) end, "2,Lamp"},
  {function() return NodeType() end, "error: [ERROR] Incorrect number of arguments for NodeType\n"},
  {function() return NodeTypeName("a", "b") end, "error: [ERROR] Incorrect number of arguments for NodeType\n"},
  {function() return NodeType({}) end, "error: [ERROR] NodeType Expects a string...."},
  {function() return NodeTypeName("nobody") end, "error: [ERROR] Unknown Node\n"},
  {function() return NodeExists("rock"), NodeExists(12), NodeExists("x"), NodeExists() end, "true,true,false,false"},
}
for i, case in ipairs(cases) do
  local got = try(case[1])
  assert(got == case[2], "case " .. i .. ": " .. got)
end

assert(join(ListNodes()) == "12,Ball1,Ball2,Ball3,Ball4,Lamp1,rock,rock1")
assert(join(ListNodes(Lamp)) == join(ListNodes("Lamp")))
assert(join(ListNodes({"Lamp"})) == "12,Lamp1,rock")
assert(join(ListNodes(1.5, "Nope")) == "Ball1,Ball2,Ball3,Ball4,rock1")
assert(join(ListNodes(7, "Nope")) == "")

-- One warning for the unknown name; both known names go.
DeleteNode({"Ball1", "nobody", "Ball3"})
assert(join(ListNodes(Ball)) == "Ball2,Ball4,rock1")
-- A freed name comes back, the id does not.
assert(CreateNode(Ball) == "Ball1")
DeleteNode("Ball2", 12, {}, true)
assert(join(ListNodes()) == "Ball1,Ball4,Lamp1,rock,rock1")
