// Node registry: node types, and the scripted nodes by name and by id.
//
// A node type has a name, a number given out in registration order (1, 2, ...)
// and a factory; registering it also defines a script global of that name
// holding the number. Scripts create nodes by type number or name, delete
// them, list them and ask for their type. The registry owns every node it
// holds; each has a unique name and an id that is never reused. Nodes that
// native code builds directly (scene objects, the camera) never enter it.
//
// The script functions raise their errors with lua_error, the text unchanged
// (trailing newline included); the count error of CreateNode and the unknown
// names of DeleteNode are printed on standard output instead.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <lua.hpp>

#include "libcomponents/node.h"

using NodeFactory = Node* (*)();

struct NodeTypeInfo
{
    std::string m_Name;       // also the name of the script global holding m_nId
    int32_t m_nId = 0;        // 1 for the first registered type, then 2, 3, ...
    NodeFactory m_pfnCreate = nullptr;
};

extern std::vector<NodeTypeInfo*> g_NodeTypes;       // owned, in registration order
extern int32_t g_nLastTypeId;
extern std::map<std::string, Node*> g_NodesByName;   // owns the nodes
extern std::map<int32_t, Node*> g_NodesById;         // the same nodes
extern int32_t g_nLastNodeId;

// Adds the type and sets the script global name to its number. A name that is
// not a Lua identifier (letters, digits and underscores, not starting with a
// digit, not a reserved word) is refused: false, one line on standard output,
// nothing registered.
bool RegisterNodeType(lua_State* L, const char* name, NodeFactory factory);
bool IsScriptIdentifier(const char* name);

NodeTypeInfo* FindNodeTypeById(int id);
NodeTypeInfo* FindNodeTypeByName(const std::string& name);
// FindNodeById and FindNodeByName are declared in node.h.

// Keeps name when no type and no node has it; otherwise appends the lowest
// number 1 ... 9999 that gives a free node name. False, with name unchanged,
// when all 9999 are taken.
bool MakeUniqueNodeName(std::string& name);

// Deletes every node (in name order) and every type. The counters keep their
// values, so numbers and ids are still never reused.
void DestroyAllNodes();

// Script functions.
int CreateNode(lua_State* L);   // (type number or name [, name]) -> name
int DeleteNode(lua_State* L);   // (names... | {names}) -> nothing
int ListNodes(lua_State* L);    // ([types... | {types}]) -> {names}
int NodeType(lua_State* L);     // (name) -> type number
int NodeTypeName(lua_State* L); // (name) -> type name
int NodeExists(lua_State* L);   // (name) -> boolean
