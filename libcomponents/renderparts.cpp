// The script side of render parts (see renderparts.h).
#include "libcomponents/renderparts.h"

#include <algorithm>
#include <vector>

#include "libcomponents/node.h"
#include "libutil/quote.h"

namespace
{
    bool IsListed(const IRender* part)
    {
        return std::find(g_RenderList.begin(), g_RenderList.end(), part) != g_RenderList.end();
    }

    bool HasStringArgs(lua_State* L, int count)
    {
        if (lua_gettop(L) != count)
            return false;
        for (int i = 1; i <= count; ++i)
            if (!lua_isstring(L, i))
                return false;
        return true;
    }

    // args holds the method's arguments as text, the node name first.
    using PartAction = void (*)(IRender& part, const char* const* args);

    constexpr int MAX_METHOD_ARGS = 2;

    // The shared frame of the four methods: argCount string arguments, the
    // node name first. Every argument is turned into text before the part is
    // looked up, because turning a number into text allocates and the
    // collector may then run a finalizer that deletes the node; from the
    // lookup on, the action makes no Lua call. No C++ object lives in this
    // frame, so the longjmp of an error skips no destructor.
    int CallPartMethod(lua_State* L, int argCount, const char* error, PartAction action)
    {
        if (!HasStringArgs(L, argCount))
        {
            lua_pushstring(L, error);
            return lua_error(L);
        }
        const char* args[MAX_METHOD_ARGS] = {};
        for (int i = 0; i < argCount; ++i)
            lua_tostring(L, i + 1);
        // Strings now, kept alive by the stack: reading them allocates nothing.
        for (int i = 0; i < argCount; ++i)
            args[i] = lua_tostring(L, i + 1);
        if (IRender* part = GetRenderPart(args[0]))
            action(*part, args);
        return 0;
    }

    int RenderMethod(lua_State* L)
    {
        return CallPartMethod(L, 1, "[ERROR] Incorrect number of args for IUpdate::Update",
                              [](IRender& part, const char* const*) { part.Render(); });
    }

    int EnableMethod(lua_State* L)
    {
        return CallPartMethod(L, 1, "[ERROR] Incorrect number of args for IUpdate::RenderEnable",
                              [](IRender& part, const char* const*) { part.Enable(); });
    }

    int DisableMethod(lua_State* L)
    {
        return CallPartMethod(L, 1, "[ERROR] Incorrect number of args for IRender::RenderDisable",
                              [](IRender& part, const char* const*) { part.Disable(); });
    }

    int SetOverideMethod(lua_State* L)
    {
        return CallPartMethod(L, MAX_METHOD_ARGS, "[ERROR] Incorrect number of args for IRender::RenderSetOveride",
                              [](IRender& part, const char* const* args) { part.SetOveride(args[0], args[1]); });
    }

    // Reports that the override's function could not be found.
    int NoFunction(lua_State* L, const RenderOverride& call)
    {
        QuoteBuffer function;
        QuoteBuffer node;
        return luaL_error(L, "RenderAll: no function %s for node %s",
                          QuoteText(call.m_Function.c_str(), call.m_Function.size(), function),
                          QuoteText(call.m_Node.c_str(), call.m_Node.size(), node));
    }

    // Runs in protected mode (lua_cpcall) with a copy of the part's override
    // that RenderAll owns: looks the function up as a global and calls it
    // with the node name. The lookup may run __index metamethods and the
    // call any script, either of which may change or delete the part, so
    // nothing here points into the part. The names are never made into
    // script text, so no name can run code of its own.
    int CallOverride(lua_State* L)
    {
        const RenderOverride& call = *static_cast<const RenderOverride*>(lua_touserdata(L, 1));
        const std::string& function = call.m_Function;
        // A qualified name such as Lib.draw is looked up field by field, as
        // the same call written in a script would be; the name is never run.
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        size_t start = 0;
        for (;;)
        {
            const size_t dot = function.find('.', start);
            const size_t end = dot == std::string::npos ? function.size() : dot;
            if (!lua_istable(L, -1))
                return NoFunction(L, call);
            lua_pushlstring(L, function.data() + start, end - start);
            lua_gettable(L, -2);
            lua_remove(L, -2);
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        if (lua_isnil(L, -1))
            return NoFunction(L, call);
        lua_pushstring(L, call.m_Node.c_str());
        lua_call(L, 1, 0);
        return 0;
    }
}

const LuaMethod IRender_Methods[] = {
    {"Render", RenderMethod},         {"Enable", EnableMethod}, {"Disable", DisableMethod},
    {"SetOveride", SetOverideMethod}, {nullptr, nullptr},
};

IRender* GetRenderPart(const std::string& name)
{
    Node* node = FindNodeByName(name);
    void* part = nullptr;
    if (!node || !node->QueryInterface(IID_RENDER, &part))
        return nullptr;
    return static_cast<IRender*>(part);
}

int RenderAll(lua_State* L)
{
    // Override scripts may enable, disable or delete parts: the pass walks a
    // copy that part destructors keep clean (RenderPass), draws a part only
    // while it is still listed, and runs every script in protected mode on a
    // copy of the override, so no error leaves this frame with the pass still
    // chained and no script frees what the call is reading. Nothing else
    // here calls into Lua in a way that could raise an error.
    RenderPass pass;
    pass.m_Parts = g_RenderList;
    pass.m_pOuter = g_pRenderPasses;
    g_pRenderPasses = &pass;
    RenderOverride call;
    for (size_t i = 0; i < pass.m_Parts.size(); ++i)
    {
        IRender* part = pass.m_Parts[i];
        if (!part || !IsListed(part))
            continue;
        if (!part->m_pOverride)
        {
            part->Render();
            continue;
        }
        call = *part->m_pOverride;
        if (lua_cpcall(L, CallOverride, &call) != 0)
            LuaCompat_ReportError(L);
    }
    g_pRenderPasses = pass.m_pOuter;
    return 0;
}
