// Raising script errors from native code that uses C++ objects.
//
// lua_error leaves a function by longjmp (Lua 5.1 built as C), which runs no
// destructors: a std::string or container alive in a frame it jumps over
// leaks or is left half-updated. So each script function does its work in a
// body that pushes its error value and returns SCRIPT_ERROR, and the thin
// entry point raises the error only after the body's frame is gone:
//
//     int NodeType(lua_State* L) { return RaiseOnError(L, NodeTypeBody(L)); }
#pragma once

#include <lua.hpp>

constexpr int SCRIPT_ERROR = -1;

// Pushes text as the error value and returns SCRIPT_ERROR.
inline int PushScriptError(lua_State* L, const char* text)
{
    lua_pushstring(L, text);
    return SCRIPT_ERROR;
}

// The body's result count, or the raised error it left on the stack.
inline int RaiseOnError(lua_State* L, int results)
{
    if (results == SCRIPT_ERROR)
        return lua_error(L);
    return results;
}
