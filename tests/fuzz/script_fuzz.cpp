// Fuzz target: bytes as a Lua chunk run against the whole script layer.
//
// Each input runs in a fresh interpreter state set up as the script host sets
// up its own: the node functions, the IRender and IGameEntity method tables,
// RenderAll, RenderCount and the node types Ball and Lamp. The chunk may use
// the base, table and string libraries, so metatables (__index, __newindex,
// __call), newproxy's __gc finalizers and the collector's controls are all in
// reach, and the collector starts out running a step at every allocation, so
// that finalizers run inside the native functions as often as possible.
//
// An input cannot hang or exhaust the fuzzer: a hook stops a chunk once it
// has spent WORK_LIMIT (and keeps stopping it, so pcall cannot carry on).
// Work counts instructions and calls: a call costs CALL_COST, because
// RenderAll calls a script function per part and such a call may fail before
// it runs a single instruction (a recursion that reaches the C stack's limit
// fans out that way). Lua switches hooks off while a __gc finalizer runs, so
// newproxy is the target's own: getmetatable(proxy) gives the table the
// script fills in, and the proxy's real finalizer runs that table's __gc in
// a new coroutine, where the hook counts again; its error is raised on, as
// the finalizer's own would be. The state's allocator refuses to hold more than
// MEMORY_LIMIT bytes, which Lua reports as a memory error. The library
// functions that reach files or take time that no hook sees (dofile,
// loadfile, the pattern functions) are left out. After each input the state
// is closed (running the last finalizers) and the registry emptied.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "libcomponents/noderegistry.h"
#include "libcomponents/scripthost.h"
#include "libluabinder/luabinder.h"

namespace
{
    constexpr size_t MEMORY_LIMIT = 32u << 20;
    constexpr long WORK_LIMIT = 1000000;
    constexpr int HOOK_INTERVAL = 1000; // instructions between count hooks
    constexpr long CALL_COST = 100;
    constexpr int HOOK_EVENTS = LUA_MASKCOUNT | LUA_MASKCALL;

    struct Budget
    {
        size_t m_nBytes = 0;
        long m_nWork = 0;
    };
    Budget s_Budget;

    // Lua 5.1's allocator contract: nsize 0 frees; a block never fails to
    // shrink. Only growth past the limit is refused.
    void* LimitedAlloc(void* ud, void* ptr, size_t osize, size_t nsize)
    {
        Budget* budget = static_cast<Budget*>(ud);
        if (nsize == 0)
        {
            std::free(ptr);
            budget->m_nBytes -= osize;
            return nullptr;
        }
        if (nsize > osize && budget->m_nBytes - osize + nsize > MEMORY_LIMIT)
            return nullptr;
        void* block = std::realloc(ptr, nsize);
        if (block)
            budget->m_nBytes = budget->m_nBytes - osize + nsize;
        return block;
    }

    // Once the budget is spent, every later instruction raises again: a
    // chunk that catches the error has nothing left to run its loop with.
    void CountWork(lua_State* L, lua_Debug* event)
    {
        s_Budget.m_nWork += event->event == LUA_HOOKCOUNT ? HOOK_INTERVAL : CALL_COST;
        if (s_Budget.m_nWork > WORK_LIMIT)
        {
            lua_sethook(L, CountWork, HOOK_EVENTS, 1);
            luaL_error(L, "work limit");
        }
    }

    // The proxy's finalizer: runs the __gc of the table the script sees.
    int RunScriptFinalizer(lua_State* L)
    {
        if (!lua_getmetatable(L, 1))
            return 0;
        lua_pushliteral(L, "__metatable");
        lua_rawget(L, -2);
        if (!lua_istable(L, -1))
            return 0;
        lua_pushliteral(L, "__gc");
        lua_rawget(L, -2);
        if (!lua_isfunction(L, -1))
            return 0;
        lua_State* thread = lua_newthread(L); // inherits the hook
        lua_insert(L, -2);
        lua_pushvalue(L, 1);
        lua_xmove(L, thread, 2);
        int status = lua_resume(thread, 1);
        if (status != 0 && status != LUA_YIELD)
        {
            lua_xmove(thread, L, 1);
            return lua_error(L);
        }
        return 0;
    }

    // newproxy(true): a userdata whose metatable holds RunScriptFinalizer
    // and, as its __metatable, the table getmetatable gives the script;
    // newproxy(proxy) shares both; newproxy() has no metatable.
    int NewProxy(lua_State* L)
    {
        lua_settop(L, 1);
        lua_newuserdata(L, 0);
        if (lua_toboolean(L, 1) == 0)
            return 1;
        if (lua_type(L, 1) == LUA_TBOOLEAN)
        {
            lua_newtable(L);
            lua_pushliteral(L, "__gc");
            lua_pushcfunction(L, RunScriptFinalizer);
            lua_rawset(L, -3);
            lua_pushliteral(L, "__metatable");
            lua_newtable(L);
            lua_rawset(L, -3);
        }
        else
        {
            luaL_argcheck(L, lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1), 1, "boolean or proxy expected");
            lua_pushliteral(L, "__gc");
            lua_rawget(L, -2);
            luaL_argcheck(L, lua_tocfunction(L, -1) == RunScriptFinalizer, 1, "boolean or proxy expected");
            lua_pop(L, 1);
        }
        lua_setmetatable(L, 2);
        return 1;
    }

    void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
    {
        lua_pushcfunction(L, open);
        lua_pushstring(L, name);
        lua_call(L, 1, 0);
    }

    void RemoveField(lua_State* L, const char* table, const char* field)
    {
        if (table)
            lua_getglobal(L, table);
        else
            lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_pushnil(L);
        lua_setfield(L, -2, field);
        lua_pop(L, 1);
    }

    // Everything the chunk may use; false when the state ran out of memory
    // while being set up.
    int SetUp(lua_State* L)
    {
        OpenLibrary(L, luaopen_base, "");
        OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
        OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
        for (const char* name : {"dofile", "loadfile"})
            RemoveField(L, nullptr, name);
        for (const char* name : {"find", "match", "gmatch", "gsub"})
            RemoveField(L, LUA_STRLIBNAME, name);
        lua_register(L, "newproxy", NewProxy);
        if (!OpenScriptHost(L))
            return luaL_error(L, "the host's node types could not be registered");
        lua_gc(L, LUA_GCSETPAUSE, 0);
        return 0;
    }

    void Reset()
    {
        LB_SetState(nullptr);
        LB_FreeArgs();
        DestroyAllNodes();
        g_nLastTypeId = 0;
        g_nLastNodeId = 0;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The script layer's messages on standard output would only slow the
    // fuzzer down; its own reports go to standard error.
    if (!std::freopen("/dev/null", "w", stdout))
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    s_Budget = Budget();
    lua_State* L = lua_newstate(LimitedAlloc, &s_Budget);
    if (!L)
        return 0;
    if (lua_cpcall(
            L, [](lua_State* state) { return SetUp(state); }, nullptr) == 0)
    {
        lua_sethook(L, CountWork, HOOK_EVENTS, HOOK_INTERVAL);
        if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "fuzz") == 0)
            lua_pcall(L, 0, 0, 0);
    }
    lua_close(L);
    Reset();
    return 0;
}
