// Node registry: node types, and the scripted nodes by name and by id.
//
// A node type has a name, a number given out in registration order (1, 2, ...)
// and a factory. The registry owns every node it holds; each has a unique
// name and an id that is never reused. Nodes that native code builds directly
// (scene objects, the camera) never enter it. The registry needs no script
// interpreter: the script functions that fill it from scripts are declared in
// nodefunctions.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Node;

using NodeFactory = Node* (*)();

struct NodeTypeInfo
{
    std::string m_Name; // also the name of the script global holding m_nId
    int32_t m_nId = 0;  // 1 for the first registered type, then 2, 3, ...
    NodeFactory m_pfnCreate = nullptr;
};

extern std::vector<NodeTypeInfo*> g_NodeTypes; // owned, in registration order
extern int32_t g_nLastTypeId;
extern std::map<std::string, Node*> g_NodesByName; // owns the nodes
extern std::map<int32_t, Node*> g_NodesById;       // the same nodes
extern int32_t g_nLastNodeId;

// Adds a type with the next type number. The name is not checked here
// (RegisterNodeType checks it).
NodeTypeInfo* AddNodeType(const char* name, NodeFactory factory);

NodeTypeInfo* FindNodeTypeById(int id);
NodeTypeInfo* FindNodeTypeByName(const std::string& name);
// FindNodeById and FindNodeByName are declared in node.h.

// Keeps name when no type and no node has it; otherwise appends the lowest
// number 1 ... 9999 that gives a free node name. False, with name unchanged,
// when all 9999 are taken.
bool MakeUniqueNodeName(std::string& name);

// Builds a node of the type with the type's factory, which must not return
// null, gives it the type number and the next id and lists it under name,
// which must be free (MakeUniqueNodeName).
Node* AddNode(const NodeTypeInfo& type, const std::string& name);

// Deletes the node of that name; false when there is none.
bool RemoveNode(const std::string& name);

// Deletes every node (in name order) and every type. The counters keep their
// values, so numbers and ids are still never reused.
void DestroyAllNodes();
