// Script argument binder: the thin layer through which native functions are
// called from scripts.
//
// A script-callable function captures its arguments with LB_GetArgs, reads
// them back by position with the getters, pushes its results with the push
// helpers and returns LB_Return(), which releases the capture and gives the
// number of results pushed. Capture converts once: a number (or a string that
// reads as one) becomes a number, any other string a string copy, a boolean
// the number 1 or 0; anything else holds no value. The getters never convert
// between numbers and strings and give 0, 0.0 or null when the index is out
// of range or the entry holds another kind.
//
// The capture and the result counter are one global set: a function reads all
// its arguments and pushes its results before it lets other script code run.
#pragma once

#include <cstdint>

#include "libluabinder/luacompat.h"

enum LB_ArgKind
{
    ARG_NUMBER = 0, // n is valid
    ARG_STRING = 1, // s is valid and owned by g_aArgs
    ARG_NONE = 2,   // nil, table, function, userdata or thread: no value
};

struct LB_Arg
{
    union
    {
        double n;
        char* s;
    };
    int32_t kind;
};

extern LB_Arg* g_aArgs;        // index i holds script argument i + 1; null when idle
extern int32_t g_nArgs;        // entries in g_aArgs; 0 when idle
extern int32_t g_nReturns;     // pushes since the last successful capture
extern lua_State* g_pLuaState; // the state LB_Register defines globals in

void LB_SetState(lua_State* L);
// Defines (or replaces) the global script function name in g_pLuaState.
void LB_Register(const char* name, lua_CFunction function);
// Defines (or replaces) the global table name in g_pLuaState with one field
// per entry of methods (ended by a pair of nulls).
void LB_RegisterTable(const char* name, const LuaMethod* methods);

// 1 when the call has exactly expected arguments, now captured; otherwise
// prints "[ERROR] Incorrect Number of arguments specified" and returns 0 with
// nothing changed. A capture still held from an earlier call is released first.
int LB_GetArgs(lua_State* L, int expected);

// Numbers are truncated toward zero and keep their low 8, 16 or 32 bits.
int8_t LB_GetChar(int index);
int32_t LB_GetInt(int index);
int16_t LB_GetShort(int index);
int32_t LB_GetLong(int index);
float LB_GetFloat(int index);
double LB_GetDouble(int index);
// Valid until the arguments are released.
const char* LB_GetString(int index);

// Each push counts one result.
void LB_PushBool(lua_State* L, int value);
void LB_PushChar(lua_State* L, int8_t value);
void LB_PushInt(lua_State* L, int32_t value);
void LB_PushShort(lua_State* L, int16_t value);
void LB_PushLong(lua_State* L, int32_t value);
void LB_PushFloat(lua_State* L, float value);
void LB_PushDouble(lua_State* L, double value);
void LB_PushString(lua_State* L, const char* value);

// Releases the capture and returns g_nReturns.
int LB_Return();
void LB_FreeArgs();
