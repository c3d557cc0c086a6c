// The script functions over the node registry (see nodefunctions.h).
#include "libcomponents/nodefunctions.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "libcomponents/node.h"
#include "libcomponents/noderegistry.h"
#include "libcomponents/scripterror.h"
#include "libutil/quote.h"

namespace
{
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
        if (!RemoveNode(name))
            PrintLine("[WARNING] Node could not be deleted because it was not found\n");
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

    // The name CreateNode gives the new node; kept outside the step's frame.
    struct NewNode
    {
        std::string m_Name;
    };

    int CreateNodeStep(lua_State* L, NewNode& created)
    {
        int count = lua_gettop(L);
        if (count != 1 && count != 2)
        {
            PrintLine("[ERROR] Incorrect Number of args for CreateNode\n");
            return 0;
        }

        // Types are never deleted while scripts run, so this pointer outlives
        // the script code that the conversions below may run.
        NodeTypeInfo* type = nullptr;
        if (lua_isnumber(L, 1))
            type = FindTypeByScriptNumber(lua_tonumber(L, 1));
        else if (lua_isstring(L, 1))
            type = FindNodeTypeByName(lua_tostring(L, 1));
        else
            return PushScriptError(L, "[ERROR] Node::Create Passed incorrect parameter");
        if (!type)
            return PushScriptError(L, "[ERROR] Node::Create Unknown Node Type");

        if (count == 2 && lua_isstring(L, 2))
            created.m_Name = lua_tostring(L, 2);
        else
            created.m_Name = type->m_Name;
        if (!MakeUniqueNodeName(created.m_Name))
        {
            QuoteBuffer quoted;
            lua_pushfstring(L, "[ERROR] Node::Create No free node name left for %s",
                            QuoteText(created.m_Name.c_str(), created.m_Name.size(), quoted));
            return SCRIPT_ERROR;
        }

        // No Lua call from here until the node is in both maps.
        AddNode(*type, created.m_Name);

        // Our own copy of the name: a finalizer run by this push may already
        // delete the node.
        lua_pushstring(L, created.m_Name.c_str());
        return 1;
    }

    // The types asked for and the names found, kept outside the step's frame.
    struct NodeList
    {
        std::set<int64_t> m_Types;
        std::vector<std::string> m_Names;
    };

    int ListNodesStep(lua_State* L, NodeList& list)
    {
        int count = lua_gettop(L);
        if (count > 0 && lua_istable(L, 1))
        {
            lua_pushnil(L);
            while (lua_next(L, 1))
            {
                AddTypeNumber(L, -1, list.m_Types);
                lua_pop(L, 1);
            }
        }
        else
        {
            for (int i = 1; i <= count; ++i)
                AddTypeNumber(L, i, list.m_Types);
        }

        // The names are copied before the first push: every push may run a
        // finalizer that deletes or creates nodes, and the listing shows the
        // registry as it was when the call began.
        for (const std::pair<const std::string, Node*>& entry : g_NodesByName)
            if (count == 0 || list.m_Types.count(entry.second->m_nTypeId) != 0)
                list.m_Names.push_back(entry.first);

        lua_createtable(L, static_cast<int>(list.m_Names.size()), 0);
        int key = 1;
        for (const std::string& name : list.m_Names)
        {
            lua_pushstring(L, name.c_str());
            lua_rawseti(L, -2, key++);
        }
        return 1;
    }

    // The type number of the node named by the one string argument of
    // NodeType and NodeTypeName, read before any further Lua call.
    int FindNamedNodeType(lua_State* L, uint32_t* typeId)
    {
        if (lua_gettop(L) != 1)
            return PushScriptError(L, "[ERROR] Incorrect number of arguments for NodeType\n");
        if (!lua_isstring(L, 1))
            return PushScriptError(L, "[ERROR] NodeType Expects a string....");
        Node* node = FindNodeByName(lua_tostring(L, 1));
        if (!node)
            return PushScriptError(L, "[ERROR] Unknown Node\n");
        *typeId = node->m_nTypeId;
        return 0;
    }

    int NodeTypeBody(lua_State* L)
    {
        uint32_t typeId = 0;
        if (FindNamedNodeType(L, &typeId) == SCRIPT_ERROR)
            return SCRIPT_ERROR;
        lua_pushnumber(L, typeId);
        return 1;
    }

    int NodeTypeNameBody(lua_State* L)
    {
        uint32_t typeId = 0;
        if (FindNamedNodeType(L, &typeId) == SCRIPT_ERROR)
            return SCRIPT_ERROR;
        NodeTypeInfo* type = typeId <= INT32_MAX ? FindNodeTypeById(static_cast<int>(typeId)) : nullptr;
        if (!type)
            return PushScriptError(L, "[ERROR] Unknown Node\n");
        lua_pushstring(L, type->m_Name.c_str());
        return 1;
    }
}

bool IsScriptIdentifier(const char* name)
{
    static const char* const reserved[] = {
        "and",   "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",    "in",
        "local", "nil",   "not", "or",   "repeat", "return", "then",  "true", "until",    "while",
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
        QuoteBuffer quoted;
        std::printf("[ERROR] Node type name is not a script identifier: %s\n",
                    name ? QuoteText(name, quoted) : "(null)");
        std::fflush(stdout);
        return false;
    }

    NodeTypeInfo* type = AddNodeType(name, factory);

    // Set directly, never through script text built from the name; raw so
    // that a script's metatable on the globals cannot raise an error here.
    lua_pushstring(L, name);
    lua_pushnumber(L, type->m_nId);
    lua_rawset(L, LUA_GLOBALSINDEX);
    return true;
}

int CreateNode(lua_State* L) { return CallProtected<NewNode, CreateNodeStep>(L); }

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

int ListNodes(lua_State* L) { return CallProtected<NodeList, ListNodesStep>(L); }

int NodeType(lua_State* L) { return RaiseOnError(L, NodeTypeBody(L)); }

int NodeTypeName(lua_State* L) { return RaiseOnError(L, NodeTypeNameBody(L)); }

int NodeExists(lua_State* L)
{
    bool exists = lua_gettop(L) >= 1 && lua_isstring(L, 1) && FindNodeByName(lua_tostring(L, 1));
    lua_pushboolean(L, exists);
    return 1;
}
