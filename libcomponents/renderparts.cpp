// The script side of render parts (see renderparts.h).
#include "libcomponents/renderparts.h"

#include <algorithm>
#include <vector>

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

    using PartAction = void (*)(lua_State* L, IRender& part);

    // The shared frame of the four methods: argCount string arguments, the
    // node name first. The error is raised before any C++ object exists in
    // this frame, so the longjmp of lua_error skips no destructor.
    int CallPartMethod(lua_State* L, int argCount, const char* error, PartAction action)
    {
        if (!HasStringArgs(L, argCount))
        {
            lua_pushstring(L, error);
            return lua_error(L);
        }
        if (IRender* part = GetRenderPart(lua_tostring(L, 1)))
            action(L, *part);
        return 0;
    }

    int RenderMethod(lua_State* L)
    {
        return CallPartMethod(L, 1, "[ERROR] Incorrect number of args for IUpdate::Update",
                              [](lua_State*, IRender& part) { part.Render(); });
    }

    int EnableMethod(lua_State* L)
    {
        return CallPartMethod(L, 1, "[ERROR] Incorrect number of args for IUpdate::RenderEnable",
                              [](lua_State*, IRender& part) { part.Enable(); });
    }

    int DisableMethod(lua_State* L)
    {
        return CallPartMethod(L, 1, "[ERROR] Incorrect number of args for IRender::RenderDisable",
                              [](lua_State*, IRender& part) { part.Disable(); });
    }

    int SetOverideMethod(lua_State* L)
    {
        return CallPartMethod(L, 2, "[ERROR] Incorrect number of args for IRender::RenderSetOveride",
                              [](lua_State* state, IRender& part) {
                                  part.SetOveride(lua_tostring(state, 1), lua_tostring(state, 2));
                              });
    }

    // Runs in protected mode (lua_cpcall) with the part's override: looks
    // the function up as a global and calls it with the node name. The names
    // are never made into script text, so no name can run code of its own.
    // The override is read before the call, which may delete it.
    int CallOverride(lua_State* L)
    {
        const RenderOverride* replacement = static_cast<const RenderOverride*>(lua_touserdata(L, 1));
        const std::string& function = replacement->m_Function;
        // A qualified name such as Lib.draw is looked up field by field, as
        // the same call written in a script would be; the name is never run.
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        size_t start = 0;
        for (;;)
        {
            const size_t dot = function.find('.', start);
            const size_t end = dot == std::string::npos ? function.size() : dot;
            if (!lua_istable(L, -1))
                return luaL_error(L, "RenderAll: no function %s for node %s", function.c_str(),
                                  replacement->m_Node.c_str());
            lua_pushlstring(L, function.data() + start, end - start);
            lua_gettable(L, -2);
            lua_remove(L, -2);
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        if (lua_isnil(L, -1))
            return luaL_error(L, "RenderAll: no function %s for node %s", function.c_str(), replacement->m_Node.c_str());
        lua_pushstring(L, replacement->m_Node.c_str());
        lua_call(L, 1, 0);
        return 0;
    }
}

const LuaMethod IRender_Methods[] = {
    {"Render", RenderMethod},
    {"Enable", EnableMethod},
    {"Disable", DisableMethod},
    {"SetOveride", SetOverideMethod},
    {nullptr, nullptr},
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
    // while it is still listed, and runs every script in protected mode, so
    // no error leaves this frame with the pass still chained.
    RenderPass pass;
    pass.m_Parts = g_RenderList;
    pass.m_pOuter = g_pRenderPasses;
    g_pRenderPasses = &pass;
    for (size_t i = 0; i < pass.m_Parts.size(); ++i)
    {
        IRender* part = pass.m_Parts[i];
        if (!part || !IsListed(part))
            continue;
        if (!part->m_pOverride)
            part->Render();
        else if (lua_cpcall(L, CallOverride, part->m_pOverride) != 0)
            LuaCompat_ReportError(L);
    }
    g_pRenderPasses = pass.m_pOuter;
    return 0;
}
