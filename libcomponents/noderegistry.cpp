// Node registry: node types, and the scripted nodes by name and by id (see
// noderegistry.h).
#include "libcomponents/noderegistry.h"

#include <cassert>
#include <cstdlib>

#include "libcomponents/node.h"

std::vector<NodeTypeInfo*> g_NodeTypes;
int32_t g_nLastTypeId = 0;
std::map<std::string, Node*> g_NodesByName;
std::map<int32_t, Node*> g_NodesById;
int32_t g_nLastNodeId = 0;

namespace
{
    // Numbered candidates tried for a taken name: name1 ... name9999.
    constexpr int MAX_NAME_SUFFIX = 9999;

    // For every name that MakeUniqueNodeName has had to number: each number
    // below the one kept here gives a taken node name, so the search for the
    // lowest free number can start there instead of at 1. Creating nodes
    // keeps that true; deleting a node whose name is such a numbered name
    // lowers the number to it. Nodes leave the registry only through
    // RemoveNode and DestroyAllNodes, which keep this up to date.
    std::map<std::string, int> s_FirstFreeSuffix;

    // The name is gone: every base it could be a numbered candidate of
    // (base + 1 to 4 digits, no leading zero) has that number free again.
    void ForgetNumberedName(const std::string& name)
    {
        size_t digits = 0;
        while (digits < 4 && digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
               name[name.size() - 1 - digits] <= '9')
        {
            ++digits;
            const size_t split = name.size() - digits;
            if (name[split] == '0')
                continue;
            std::map<std::string, int>::iterator it = s_FirstFreeSuffix.find(name.substr(0, split));
            const int number = std::atoi(name.c_str() + split);
            if (it != s_FirstFreeSuffix.end() && number < it->second)
                it->second = number;
        }
    }
}

NodeTypeInfo* AddNodeType(const char* name, NodeFactory factory)
{
    assert(name);
    assert(factory);
    NodeTypeInfo* type = new NodeTypeInfo();
    type->m_Name = name;
    type->m_nId = ++g_nLastTypeId;
    type->m_pfnCreate = factory;
    g_NodeTypes.push_back(type);
    return type;
}

Node* AddNode(const NodeTypeInfo& type, const std::string& name)
{
    Node* new_node_ptr = type.m_pfnCreate();
    assert(new_node_ptr);
    new_node_ptr->m_nTypeId = static_cast<uint32_t>(type.m_nId);
    new_node_ptr->m_nId = ++g_nLastNodeId;
    g_NodesByName[name] = new_node_ptr;
    g_NodesById[new_node_ptr->m_nId] = new_node_ptr;
    return new_node_ptr;
}

bool RemoveNode(const std::string& name)
{
    std::map<std::string, Node*>::iterator it = g_NodesByName.find(name);
    if (it == g_NodesByName.end())
        return false;
    Node* node = it->second;
    // Out of both maps before its destructor runs, so nothing it calls
    // can find it half-destroyed.
    const std::string deleted = it->first;
    g_NodesByName.erase(it);
    g_NodesById.erase(node->m_nId);
    ForgetNumberedName(deleted);
    delete node;
    return true;
}

NodeTypeInfo* FindNodeTypeById(int id)
{
    for (NodeTypeInfo* type : g_NodeTypes)
        if (type->m_nId == id)
            return type;
    return nullptr;
}

NodeTypeInfo* FindNodeTypeByName(const std::string& name)
{
    for (NodeTypeInfo* type : g_NodeTypes)
        if (type->m_Name == name)
            return type;
    return nullptr;
}

Node* FindNodeByName(const std::string& name)
{
    std::map<std::string, Node*>::iterator it = g_NodesByName.find(name);
    return it == g_NodesByName.end() ? nullptr : it->second;
}

Node* FindNodeById(int id)
{
    std::map<int32_t, Node*>::iterator it = g_NodesById.find(id);
    return it == g_NodesById.end() ? nullptr : it->second;
}

bool MakeUniqueNodeName(std::string& name)
{
    if (!FindNodeTypeByName(name) && !FindNodeByName(name))
        return true;
    // Only node names are checked from here: a type name with a number
    // (Ball1) is an ordinary node name.
    int& firstFree = s_FirstFreeSuffix.emplace(name, 1).first->second;
    for (int idx = firstFree; idx <= MAX_NAME_SUFFIX; ++idx)
    {
        std::string candidate = name + std::to_string(idx);
        if (!FindNodeByName(candidate))
        {
            firstFree = idx;
            name = candidate;
            return true;
        }
    }
    firstFree = MAX_NAME_SUFFIX + 1;
    return false;
}

void DestroyAllNodes()
{
    std::map<std::string, Node*> nodes;
    nodes.swap(g_NodesByName);
    g_NodesById.clear();
    s_FirstFreeSuffix.clear();
    for (std::pair<const std::string, Node*>& entry : nodes)
        delete entry.second;

    std::vector<NodeTypeInfo*> types;
    types.swap(g_NodeTypes);
    for (NodeTypeInfo* type : types)
        delete type;
}
