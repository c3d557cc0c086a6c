-- Render parts from a script: overrides, list membership, and a pass whose
-- override scripts change the list under it.
local calls = {}
function mark(name) calls[#calls + 1] = name end
local function join(t) return table.concat(t, ",") end

for _, n in ipairs({"a", "b", "c", "d"}) do CreateNode(Ball, n) end
IRender.SetOveride("a", "mark")
RenderAll()
assert(join(calls) == "a" and RenderCount("a") == 0 and RenderCount("b") == 1)
IRender.Render("a")                 -- the method ignores the override
IRender.SetOveride("a", "")
RenderAll()
assert(RenderCount("a") == 2 and RenderCount("b") == 2)

-- Disabled parts are skipped; Enable lists a part again, at the end.
IRender.Disable("b")
IRender.Disable("b")
RenderAll()
assert(RenderCount("b") == 2)
IRender.Enable("b")
IRender.Enable("b")
RenderAll()
assert(RenderCount("b") == 3)

-- a deletes b and disables c while the pass runs; d still draws once.
function meddle(name) mark(name) DeleteNode("b") IRender.Disable("c") CreateNode(Ball, "e") end
IRender.SetOveride("a", "meddle")
calls = {}
RenderAll()
assert(join(calls) == "a" and not NodeExists("b"))
assert(RenderCount("c") == 4 and RenderCount("d") == 5 and RenderCount("e") == 0)

-- A failing override is reported on standard error and the pass goes on.
function broken(name) error("cannot draw " .. name, 0) end
IRender.SetOveride("a", "")
IRender.SetOveride("d", "broken")
IRender.SetOveride("e", "missing")
IRender.Enable("c")
RenderAll()
assert(RenderCount("a") == 5 and RenderCount("c") == 5 and RenderCount("d") == 5)

-- A qualified name is looked up field by field; a name whose path breaks
-- off is reported like a missing function.
IRender.SetOveride("d", "")
IRender.SetOveride("e", "")
Lib = {draw = {ball = function(name) mark("lib:" .. name) end}}
IRender.SetOveride("c", "Lib.draw.ball")
IRender.SetOveride("d", "Lib.nothing.ball")
calls = {}
RenderAll()
assert(join(calls) == "lib:c", join(calls))
IRender.SetOveride("c", "")
IRender.SetOveride("d", "")

-- Wrong arguments raise each method's text; unknown nodes are ignored.
local errors = {
  {IRender.Render, "[ERROR] Incorrect number of args for IUpdate::Update"},
  {IRender.Enable, "[ERROR] Incorrect number of args for IUpdate::RenderEnable"},
  {IRender.Disable, "[ERROR] Incorrect number of args for IRender::RenderDisable"},
  {IRender.SetOveride, "[ERROR] Incorrect number of args for IRender::RenderSetOveride"},
}
for _, case in ipairs(errors) do
  local ok, err = pcall(case[1])
  assert(not ok and err == case[2], err)
end
assert(select("#", IRender.Render("nobody")) == 0)
assert(select("#", IRender.SetOveride("nobody", "mark")) == 0)
