// A fresh registry and an interpreter state set up by the host's own
// registration code, for tests that drive the script layer through Lua.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "libcomponents/nodefunctions.h"
#include "libcomponents/noderegistry.h"
#include "libcomponents/scripthost.h"
#include "libluabinder/luabinder.h"

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetRegistry();
        L = LuaCompat_NewState();
        ASSERT_NE(L, nullptr);
        ASSERT_TRUE(OpenScriptHost(L));
        ASSERT_EQ(Run("function join(t) return table.concat(t, ',') end"), "");
    }

    void TearDown() override
    {
        lua_close(L);
        LB_SetState(nullptr);
        LB_FreeArgs();
        ResetRegistry();
    }

    static void ResetRegistry()
    {
        DestroyAllNodes();
        g_nLastTypeId = 0;
        g_nLastNodeId = 0;
    }

    // Runs a chunk: "" when it ran, else the error value.
    std::string Run(const std::string& code)
    {
        int status = luaL_loadbuffer(L, code.data(), code.size(), "test");
        if (status == 0)
            status = lua_pcall(L, 0, 0, 0);
        if (status == 0)
            return "";
        const char* text = lua_tostring(L, -1);
        std::string error = text ? text : "(not a string)";
        lua_pop(L, 1);
        return error;
    }

    // The results of "return <expression>" as text joined by commas ("nil"
    // for nil); the error value when it fails.
    std::string Eval(const std::string& expression)
    {
        std::string code = "return " + expression;
        int top = lua_gettop(L);
        if (luaL_loadbuffer(L, code.data(), code.size(), "test") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
        {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, top);
            return "error: " + error;
        }
        std::string results;
        for (int i = top + 1; i <= lua_gettop(L); ++i)
        {
            if (i > top + 1)
                results += ",";
            if (lua_isnil(L, i))
                results += "nil";
            else if (lua_type(L, i) == LUA_TBOOLEAN)
                results += lua_toboolean(L, i) ? "true" : "false";
            else if (lua_isstring(L, i))
                results += lua_tostring(L, i);
            else
                results += lua_typename(L, lua_type(L, i));
        }
        lua_settop(L, top);
        return results;
    }

    lua_State* L = nullptr;
};
