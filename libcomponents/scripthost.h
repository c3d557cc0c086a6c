// Setting up an interpreter state as a script host.
//
// RegisterScriptInterface makes the script layer reachable from scripts: the
// six node functions as globals under their own names, the render-part
// methods as the fields of the global table IRender, the entity methods as
// the fields of the global table IGameEntity, and RenderAll. The host
// program and the tests set up their states through the same calls.
//
// RegisterHostNodeTypes adds the two node types of the host, in this order:
// Ball (1), a drawable node with an entity part, and Lamp (2), a plain node;
// plus RenderCount(name), the number of times a Ball has been drawn.
#pragma once

#include <cstdint>

#include "libcomponents/node.h"
#include "libluabinder/luacompat.h"

// Also hands the state to the binder (LB_SetState).
void RegisterScriptInterface(lua_State* L);
// False when a type could not be registered.
bool RegisterHostNodeTypes(lua_State* L);
// Both of the above.
bool OpenScriptHost(lua_State* L);

// Entity type value of a ball, the sphere value of the scene objects.
constexpr int32_t BALL_ENTITY_TYPE = 16387;

// A drawable node whose drawing counts itself; visible while its render part
// is enabled. Nothing assigns its entity id, so GetID gives 0.
class BallNode : public Node, public IRender, public IGameEntity
{
public:
    bool QueryInterface(int identifier, void** out) override;
    void Render() override { ++m_nRenderCount; }
    bool IsVisible() override { return m_bEnabled != 0; }
    int32_t GetType() override { return BALL_ENTITY_TYPE; }

    int32_t m_nRenderCount = 0;
};

class LampNode : public Node
{
};

// Script function: (name) -> the render count of that Ball, or nothing.
int RenderCount(lua_State* L);
