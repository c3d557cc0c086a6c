-- Errors reach the script exactly as worded, and no node or function name
-- ever runs as code.
local ok, err = pcall(CreateNode, 3)
assert(ok == false and err == "[ERROR] Node::Create Unknown Node Type", err)

drawn = {}
function draw(name) drawn[#drawn + 1] = name end

local evil = 'x"); pwned = true; os.exit(7) --'
assert(CreateNode(Ball, evil) == evil)
IRender.SetOveride(evil, "draw")
local evil2 = "y'); pwned = true --"
CreateNode(Ball, evil2)
IRender.SetOveride(evil2, "draw")
RenderAll()
assert(pwned == nil)
assert(#drawn == 2 and drawn[1] == evil and drawn[2] == evil2)
assert(NodeTypeName(evil) == "Ball" and IGameEntity.GetType(evil) == 16387)
DeleteNode(evil)
assert(not NodeExists(evil))
