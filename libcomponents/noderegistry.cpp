// Node registry: node types, the scripted nodes by name and id, and the
// script functions over them (see noderegistry.h).
#include "libcomponents/noderegistry.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "libcomponents/scripterror.h"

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
    // DeleteNamedNode and DestroyAllNodes, which keep this up to date.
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

    // A script number truncated toward zero. Values no 64-bit integer holds
    // (and NaN) give 0, which is never a type number.
    int64_t TruncateNumber(double value)
    {
        if (!(std::fabs(value) < 9223372036854775808.0))
            return 0;
        return static_cast<int64_t>(value);
    }

    NodeTypeInfo* FindTypeByScriptNumber(double value)
    {
        int64_t id = TruncateNumber(value);
        if (id < 1 || id > INT32_MAX)
            return nullptr;
        return FindNodeTypeById(static_cast<int>(id));
    }

    void PrintLine(const char* text)
    {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }

    void DeleteNamedNode(const char* name)
    {
        std::map<std::string, Node*>::iterator it = g_NodesByName.find(name);
        if (it == g_NodesByName.end())
        {
            PrintLine("[WARNING] Node could not be deleted because it was not found\n");
            return;
        }
        Node* node = it->second;
        // Out of both maps before its destructor runs, so nothing it calls
        // can find it half-destroyed.
        const std::string deleted = it->first;
        g_NodesByName.erase(it);
        g_NodesById.erase(node->m_nId);
        ForgetNumberedName(deleted);
        delete node;
    }

    // Adds the type number that the value at index stands for: a number
    // truncated toward zero, or the number of the type of that name.
    void AddTypeNumber(lua_State* L, int index, std::set<int64_t>& types)
    {
        if (lua_isnumber(L, index))
        {
            types.insert(TruncateNumber(lua_tonumber(L, index)));
        }
        else if (lua_isstring(L, index))
        {
            if (NodeTypeInfo* type = FindNodeTypeByName(lua_tostring(L, index)))
                types.insert(type->m_nId);
        }
    }

    int CreateNodeBody(lua_State* L)
    {
        int count = lua_gettop(L);
        if (count != 1 && count != 2)
        {
            PrintLine("[ERROR] Incorrect Number of args for CreateNode\n");
            return 0;
        }

        NodeTypeInfo* type = nullptr;
        if (lua_isnumber(L, 1))
            type = FindTypeByScriptNumber(lua_tonumber(L, 1));
        else if (lua_isstring(L, 1))
            type = FindNodeTypeByName(lua_tostring(L, 1));
        else
            return PushScriptError(L, "[ERROR] Node::Create Passed incorrect parameter");
        if (!type)
            return PushScriptError(L, "[ERROR] Node::Create Unknown Node Type");

        std::string name = (count == 2 && lua_isstring(L, 2)) ? lua_tostring(L, 2) : type->m_Name;
        if (!MakeUniqueNodeName(name))
        {
            lua_pushfstring(L, "[ERROR] Node::Create No free node name left for %s", name.c_str());
            return SCRIPT_ERROR;
        }

        Node* new_node_ptr = type->m_pfnCreate();
        assert(new_node_ptr);
        new_node_ptr->m_nTypeId = static_cast<uint32_t>(type->m_nId);
        new_node_ptr->m_nId = ++g_nLastNodeId;
        g_NodesByName[name] = new_node_ptr;
        g_NodesById[new_node_ptr->m_nId] = new_node_ptr;

        lua_pushstring(L, name.c_str());
        return 1;
    }

    // The node named by the one string argument of NodeType and NodeTypeName.
    int FindNamedNode(lua_State* L, Node** node)
    {
        if (lua_gettop(L) != 1)
            return PushScriptError(L, "[ERROR] Incorrect number of arguments for NodeType\n");
        if (!lua_isstring(L, 1))
            return PushScriptError(L, "[ERROR] NodeType Expects a string....");
        *node = FindNodeByName(lua_tostring(L, 1));
        if (!*node)
            return PushScriptError(L, "[ERROR] Unknown Node\n");
        return 0;
    }

    int NodeTypeBody(lua_State* L)
    {
        Node* node = nullptr;
        if (FindNamedNode(L, &node) == SCRIPT_ERROR)
            return SCRIPT_ERROR;
        lua_pushnumber(L, node->m_nTypeId);
        return 1;
    }

    int NodeTypeNameBody(lua_State* L)
    {
        Node* node = nullptr;
        if (FindNamedNode(L, &node) == SCRIPT_ERROR)
            return SCRIPT_ERROR;
        NodeTypeInfo* type = node->m_nTypeId <= INT32_MAX ? FindNodeTypeById(static_cast<int>(node->m_nTypeId)) : nullptr;
        if (!type)
            return PushScriptError(L, "[ERROR] Unknown Node\n");
        lua_pushstring(L, type->m_Name.c_str());
        return 1;
    }
}

bool IsScriptIdentifier(const char* name)
{
    static const char* const reserved[] = {
        "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
        "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
    };
    if (!name || !*name || (*name >= '0' && *name <= '9'))
        return false;
    for (const char* c = name; *c; ++c)
    {
        bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || *c == '_';
        if (!letter && !(*c >= '0' && *c <= '9'))
            return false;
    }
    for (const char* word : reserved)
        if (std::strcmp(name, word) == 0)
            return false;
    return true;
}

bool RegisterNodeType(lua_State* L, const char* name, NodeFactory factory)
{
    assert(L);
    assert(factory);
    if (!IsScriptIdentifier(name))
    {
        std::printf("[ERROR] Node type name is not a script identifier: %s\n", name ? name : "(null)");
        std::fflush(stdout);
        return false;
    }

    NodeTypeInfo* type = new NodeTypeInfo();
    type->m_Name = name;
    type->m_nId = ++g_nLastTypeId;
    type->m_pfnCreate = factory;
    g_NodeTypes.push_back(type);

    // Set directly, never through script text built from the name; raw so
    // that a script's metatable on the globals cannot raise an error here.
    lua_pushstring(L, name);
    lua_pushnumber(L, type->m_nId);
    lua_rawset(L, LUA_GLOBALSINDEX);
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

int CreateNode(lua_State* L)
{
    return RaiseOnError(L, CreateNodeBody(L));
}

int DeleteNode(lua_State* L)
{
    int count = lua_gettop(L);
    if (count == 0)
        return 0;
    if (lua_istable(L, 1))
    {
        lua_pushnil(L);
        while (lua_next(L, 1))
        {
            // lua_tostring turns a number value into a string in place: only
            // the value's copy, never the key that lua_next needs.
            if (lua_isstring(L, -1))
                DeleteNamedNode(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        return 0;
    }
    for (int i = 1; i <= count; ++i)
        if (lua_isstring(L, i))
            DeleteNamedNode(lua_tostring(L, i));
    return 0;
}

int ListNodes(lua_State* L)
{
    int count = lua_gettop(L);
    std::set<int64_t> types;
    if (count > 0 && lua_istable(L, 1))
    {
        lua_pushnil(L);
        while (lua_next(L, 1))
        {
            AddTypeNumber(L, -1, types);
            lua_pop(L, 1);
        }
    }
    else
    {
        for (int i = 1; i <= count; ++i)
            AddTypeNumber(L, i, types);
    }

    lua_newtable(L);
    int key = 1;
    for (const std::pair<const std::string, Node*>& entry : g_NodesByName)
    {
        if (count > 0 && types.count(entry.second->m_nTypeId) == 0)
            continue;
        lua_pushstring(L, entry.first.c_str());
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

int NodeType(lua_State* L)
{
    return RaiseOnError(L, NodeTypeBody(L));
}

int NodeTypeName(lua_State* L)
{
    return RaiseOnError(L, NodeTypeNameBody(L));
}

int NodeExists(lua_State* L)
{
    bool exists = lua_gettop(L) >= 1 && lua_isstring(L, 1) && FindNodeByName(lua_tostring(L, 1));
    lua_pushboolean(L, exists);
    return 1;
}
