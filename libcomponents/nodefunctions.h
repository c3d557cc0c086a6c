// The script functions over the node registry.
//
// Registering a node type also defines a script global of that name holding
// its number. Scripts create nodes by type number or name, delete them, list
// them and ask for their type.
//
// The script functions raise their errors with lua_error, the text unchanged
// (trailing newline included); the count error of CreateNode and the unknown
// names of DeleteNode are printed on standard output instead.
#pragma once

#include "libcomponents/noderegistry.h"

struct lua_State;

// Adds the type and sets the script global name to its number. A name that is
// not a Lua identifier (letters, digits and underscores, not starting with a
// digit, not a reserved word) is refused: false, one line on standard output,
// nothing registered.
bool RegisterNodeType(lua_State* L, const char* name, NodeFactory factory);
bool IsScriptIdentifier(const char* name);

// Script functions.
int CreateNode(lua_State* L);   // (type number or name [, name]) -> name
int DeleteNode(lua_State* L);   // (names... | {names}) -> nothing
int ListNodes(lua_State* L);    // ([types... | {types}]) -> {names}
int NodeType(lua_State* L);     // (name) -> type number
int NodeTypeName(lua_State* L); // (name) -> type name
int NodeExists(lua_State* L);   // (name) -> boolean
