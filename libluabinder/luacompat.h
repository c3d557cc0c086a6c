// The one place where the script layer meets the differences between the Lua
// versions it was written for (5.0) and the one it is built against (5.1).
//
// 5.0 opened a state with lua_open and the libraries one by one, 5.1 with
// luaL_newstate and luaL_openlibs; the method table record is luaL_reg in 5.0
// and luaL_Reg in 5.1. Everything else the script layer uses (the stack,
// tables, lua_pcall, lua_cpcall, lua_error, the globals table through
// LUA_GLOBALSINDEX) is common to both. No script text is ever built and run,
// so neither lua_dostring (5.0) nor luaL_dostring (5.1) is needed.
#pragma once

#include <cstdio>

#include <lua.hpp>

// A name and native function pair of a method table, ended by a pair of nulls
// (luaL_reg in 5.0).
using LuaMethod = luaL_Reg;

// A new interpreter state with the standard libraries open; null when out of memory.
lua_State* LuaCompat_NewState();

// Writes prefix and the error value on top of the stack (a string or a
// number; at most MESSAGE_LIMIT bytes of a longer message) to out on its own
// line and flushes it. Leaves the stack as it is and never raises an error.
void LuaCompat_PrintError(lua_State* L, std::FILE* out, const char* prefix);

// Writes the error value on top of the stack to standard error on its own
// line, as the 5.0 interpreter reported a failed chunk, and pops it. Never
// raises an error. Counts the error: a script error reported and passed over
// (an override's, which the render pass goes on after) is still an error of
// the run, and the host's exit status says so.
void LuaCompat_ReportError(lua_State* L);

// The errors LuaCompat_ReportError has reported since the program started.
unsigned long LuaCompat_ReportedErrors();
