-- Entity methods from a script.
CreateNode(Ball, "b")
CreateNode(Lamp, "l")
assert(IGameEntity.GetType("b") == 16387)
assert(select("#", IGameEntity.IsVisible("b")) == 1 and IGameEntity.IsVisible("b") == true)
assert(select("#", IGameEntity.GetID("b")) == 1 and type(IGameEntity.GetID("b")) == "number")
IRender.Disable("b")
assert(IGameEntity.IsVisible("b") == false)

-- Two arguments: both count lines, nothing returned; the next call works.
assert(select("#", IGameEntity.GetID("b", "b")) == 0)
assert(IGameEntity.GetType("b") == 16387)
-- Unknown node, a node without an entity, a name that is not a string.
assert(select("#", IGameEntity.GetType("nobody")) == 0)
assert(select("#", IGameEntity.IsVisible("l")) == 0)
assert(select("#", IGameEntity.GetID({})) == 0)
assert(IGameEntity.GetType("b") == 16387)
