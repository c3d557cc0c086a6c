// Script argument binder (see luabinder.h).
#include "libluabinder/luabinder.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

LB_Arg* g_aArgs = nullptr;
int32_t g_nArgs = 0;
int32_t g_nReturns = 0;
lua_State* g_pLuaState = nullptr;

// LB_SetState has to be called before LB_Register or LB_RegisterTable, whose asserts require a
// state. The getters and pushes take their state as an argument instead.
void LB_SetState(lua_State* L) { g_pLuaState = L; }

void LB_Register(const char* name, lua_CFunction function)
{
    assert(g_pLuaState);
    // The key and then the value are pushed. lua_settable on the globals pseudo-index pops both,
    // so the stack ends as it began.
    lua_pushstring(g_pLuaState, name);
    lua_pushcclosure(g_pLuaState, function, 0);
    lua_settable(g_pLuaState, LUA_GLOBALSINDEX);
}

void LB_RegisterTable(const char* name, const LuaMethod* methods)
{
    assert(g_pLuaState);
    lua_pushstring(g_pLuaState, name);
    lua_newtable(g_pLuaState);
    // Inside the loop the new table sits at -3, below each pushed name and closure. The loop stops
    // at the first entry whose name is null.
    for (const LuaMethod* method = methods; method->name; ++method)
    {
        lua_pushstring(g_pLuaState, method->name);
        lua_pushcclosure(g_pLuaState, method->func, 0);
        lua_settable(g_pLuaState, -3);
    }
    // Pops the outer name and the filled table, which stores the table as the global.
    lua_settable(g_pLuaState, LUA_GLOBALSINDEX);
}

int LB_GetArgs(lua_State* L, int expected)
{
    int count = lua_gettop(L);
    if (count != expected)
    {
        std::printf("[ERROR] Incorrect Number of arguments specified\n");
        std::fflush(stdout);
        return 0;
    }

    // A caller that skipped its release must not leak the capture it held.
    LB_FreeArgs();

    // Reset only after the count check passes, so a failed call leaves the earlier count of pushes
    // in place.
    g_nReturns = 0;
    g_nArgs = count;
    // One spare entry so that a call without arguments still owns an array.
    g_aArgs = new (std::nothrow) LB_Arg[count + 1];
    assert(g_aArgs);
    // Lua stack indices 1..count are stored at 0..count-1.
    for (int i = 1; i <= count; ++i)
    {
        LB_Arg& arg = g_aArgs[i - 1];
        arg.kind = ARG_NONE;
        arg.n = 0.0;
        // The number test comes first because lua_isnumber is also true for a numeric string: "12"
        // is captured as the number 12, not as text.
        if (lua_isnumber(L, i))
        {
            arg.n = lua_tonumber(L, i);
            arg.kind = ARG_NUMBER;
        }
        else if (lua_isstring(L, i))
        {
            size_t length = 0;
            const char* text = lua_tolstring(L, i, &length);
            // Copying length + 1 bytes takes Lua's terminating zero as well.
            arg.s = new (std::nothrow) char[length + 1];
            // The assertion's text is reported as written.
            // clang-format off
            assert(g_aArgs[i-1].s);
            // clang-format on
            std::memcpy(arg.s, text, length + 1);
            arg.kind = ARG_STRING;
        }
        else if (lua_type(L, i) == LUA_TBOOLEAN)
        {
            // true becomes 1.0, so LB_GetInt reads it as 1.
            arg.n = lua_toboolean(L, i) ? 1.0 : 0.0;
            arg.kind = ARG_NUMBER;
        }
    }
    return 1;
}

namespace
{
    const LB_Arg* NumberAt(int index)
    {
        // The bounds and the kind are checked together, so an index of -1 or g_nArgs, or a string
        // entry, gives null and the caller's default.
        if (index < 0 || index >= g_nArgs || g_aArgs[index].kind != ARG_NUMBER)
            return nullptr;
        return &g_aArgs[index];
    }

    // The number truncated toward zero, as the low 64 bits of its integer
    // part. A finite double of magnitude 2^63 or more is a multiple of 2^11,
    // so its low 32 bits are zero and 0 keeps the truncations below exact;
    // NaN and the infinities give the default, 0.
    uint64_t LowBits(int index)
    {
        const LB_Arg* arg = NumberAt(index);
        // The negated comparison also catches NaN, because every comparison with NaN is false.
        if (!arg || !(std::fabs(arg->n) < 9223372036854775808.0))
            return 0;
        return static_cast<uint64_t>(static_cast<int64_t>(arg->n));
    }
}

int8_t LB_GetChar(int index) { return static_cast<int8_t>(static_cast<uint8_t>(LowBits(index))); }

// For example, 4294967297.0 (2^32 + 1) keeps its low 32 bits and gives 1, and 300.0 read through
// LB_GetChar gives 44.
int32_t LB_GetInt(int index) { return static_cast<int32_t>(static_cast<uint32_t>(LowBits(index))); }

int16_t LB_GetShort(int index) { return static_cast<int16_t>(static_cast<uint16_t>(LowBits(index))); }

int32_t LB_GetLong(int index) { return LB_GetInt(index); }

float LB_GetFloat(int index)
{
    const LB_Arg* arg = NumberAt(index);
    return arg ? static_cast<float>(arg->n) : 0.0f;
}

double LB_GetDouble(int index)
{
    const LB_Arg* arg = NumberAt(index);
    return arg ? arg->n : 0.0;
}

const char* LB_GetString(int index)
{
    // Only string entries are returned. An argument passed as "7" gives null, because capture
    // stored it as a number.
    if (index < 0 || index >= g_nArgs || g_aArgs[index].kind != ARG_STRING)
        return nullptr;
    return g_aArgs[index].s;
}

void LB_PushBool(lua_State* L, int value)
{
    lua_pushboolean(L, value != 0);
    ++g_nReturns;
}

// The narrower types widen exactly into a double, so each of these pushes ends in one counted
// lua_pushnumber.
void LB_PushChar(lua_State* L, int8_t value) { LB_PushDouble(L, value); }

void LB_PushInt(lua_State* L, int32_t value) { LB_PushDouble(L, value); }

void LB_PushShort(lua_State* L, int16_t value) { LB_PushDouble(L, value); }

void LB_PushLong(lua_State* L, int32_t value) { LB_PushDouble(L, value); }

void LB_PushFloat(lua_State* L, float value) { LB_PushDouble(L, value); }

void LB_PushDouble(lua_State* L, double value)
{
    lua_pushnumber(L, value);
    ++g_nReturns;
}

void LB_PushString(lua_State* L, const char* value)
{
    lua_pushstring(L, value);
    ++g_nReturns;
}

int LB_Return()
{
    // LB_FreeArgs leaves g_nReturns alone, so a native function can end with return LB_Return();
    // and Lua takes that many values from the top of the stack.
    LB_FreeArgs();
    return g_nReturns;
}

void LB_FreeArgs()
{
    // Safe to call when idle, which LB_GetArgs relies on before every capture.
    if (g_aArgs)
    {
        for (int32_t i = 0; i < g_nArgs; ++i)
            if (g_aArgs[i].kind == ARG_STRING && g_aArgs[i].s)
                delete[] g_aArgs[i].s;
        delete[] g_aArgs;
    }
    g_aArgs = nullptr;
    g_nArgs = 0;
}
