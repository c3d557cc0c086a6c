// Setting up an interpreter state as a script host (see scripthost.h).
#include "libcomponents/scripthost.h"

#include "libcomponents/entity.h"
#include "libcomponents/nodefunctions.h"
#include "libcomponents/renderparts.h"
#include "libluabinder/luabinder.h"

namespace
{
    Node* CreateBall() { return new BallNode(); }

    Node* CreateLamp() { return new LampNode(); }
}

// The static_cast adjusts this to the base subobject asked for. GetRenderPart casts the void* back
// to IRender*, so handing out this or a BallNode* instead would give it a wrong address under
// multiple inheritance.
bool BallNode::QueryInterface(int identifier, void** out)
{
    if (identifier == IID_RENDER)
    {
        *out = static_cast<IRender*>(this);
        return true;
    }
    if (identifier == IID_GAME_ENTITY)
    {
        *out = static_cast<IGameEntity*>(this);
        return true;
    }
    return Node::QueryInterface(identifier, out);
}

int RenderCount(lua_State* L)
{
    if (lua_gettop(L) < 1 || !lua_isstring(L, 1))
        return 0;
    // dynamic_cast gives null for any registry node that is not a Ball, such as a Lamp, so those
    // return no value, as unknown names do.
    BallNode* ball = dynamic_cast<BallNode*>(FindNodeByName(lua_tostring(L, 1)));
    if (!ball)
        return 0;
    lua_pushnumber(L, ball->m_nRenderCount);
    return 1;
}

void RegisterScriptInterface(lua_State* L)
{
    LB_SetState(L);
    LB_Register("CreateNode", CreateNode);
    LB_Register("DeleteNode", DeleteNode);
    LB_Register("ListNodes", ListNodes);
    LB_Register("NodeType", NodeType);
    LB_Register("NodeTypeName", NodeTypeName);
    LB_Register("NodeExists", NodeExists);
    LB_RegisterTable("IRender", IRender_Methods);
    LB_RegisterTable("IGameEntity", IGameEntity_Methods);
    LB_Register("RenderAll", RenderAll);
}

bool RegisterHostNodeTypes(lua_State* L)
{
    LB_SetState(L);
    LB_Register("RenderCount", RenderCount);
    // Lamp is registered even when Ball fails, because its call sits left of && and always runs.
    // The result is false if either failed.
    bool registered = RegisterNodeType(L, "Ball", CreateBall);
    return RegisterNodeType(L, "Lamp", CreateLamp) && registered;
}

bool OpenScriptHost(lua_State* L)
{
    RegisterScriptInterface(L);
    return RegisterHostNodeTypes(L);
}
