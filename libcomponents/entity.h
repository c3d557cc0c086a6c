// The script side of game entities.
//
// The methods of IGameEntity_Methods ("IsVisible", "GetID", "GetType") take
// one node name and answer with the IGameEntity the node offers through
// QueryInterface(IID_GAME_ENTITY). They are built on the argument binder: a
// wrong argument count prints both count lines on standard output, an
// unknown node (or an argument that is not a string) prints "Unable to find
// node ..." on standard error; either way the script gets no results and no
// error.
#pragma once

#include "libluabinder/luacompat.h"

class IGameEntity;

// Ended by a pair of nulls.
extern const LuaMethod IGameEntity_Methods[];

// The entity of the node of that name; null for a null name, an unknown node
// or a node without an entity.
IGameEntity* FindEntity(const char* name);

// The shared first half of the methods: captures the one argument and finds
// its entity. On success the argument stays captured for the method to
// release; on failure nothing stays captured and the result is null.
IGameEntity* FindEntityArg(lua_State* L, const char* method);
