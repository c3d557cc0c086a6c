// Script errors and script code met inside native script functions.
//
// Lua 5.1 is built as C: an error leaves by longjmp, which runs no
// destructors, so a std::string or container alive in a frame it jumps over
// leaks or is left half-updated. And an error is not only raised on purpose:
// any Lua call that allocates (pushing a string, turning a number into text,
// making a table) may let the collector run a script's __gc finalizer, and a
// lookup through a table may run its __index; that script code can delete
// nodes, change render parts and raise errors of its own, and a failed
// allocation raises one too. So a script function
//   - holds no raw pointer or reference to a node, part or registry string
//     across such a call: it copies what it needs first, or looks the node up
//     again afterwards;
//   - keeps no C++ object with a destructor alive in a frame such a call can
//     jump over. A function that needs some keeps them in a State and runs
//     as a Step through CallProtected, which owns the State below a
//     protected call and raises the error only once the State is gone:
//
//     struct NodeList { std::vector<std::string> m_Names; };
//     int ListStep(lua_State* L, NodeList& list);
//     int ListNodes(lua_State* L) { return CallProtected<NodeList, ListStep>(L); }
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

namespace ScriptStep
{
    // The Step as a Lua function: its State comes last, after the arguments.
    template <class State, int (*Step)(lua_State*, State&)>
    int Run(lua_State* L)
    {
        State* state = static_cast<State*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return RaiseOnError(L, Step(L, *state));
    }

    // Its own frame, so that the State ends before the caller raises.
    template <class State>
    int CallWithState(lua_State* L)
    {
        State state;
        lua_pushlightuserdata(L, &state); // allocates nothing
        return lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    }
}

// Runs Step(L, state) on the function's arguments in protected mode with a
// fresh State, and returns its results; an error it raised (or a Step result
// of SCRIPT_ERROR) is raised again, value unchanged, after the State is gone.
template <class State, int (*Step)(lua_State*, State&)>
int CallProtected(lua_State* L)
{
    // Made before any State exists: making it may raise an error.
    lua_pushcfunction(L, (ScriptStep::Run<State, Step>));
    lua_insert(L, 1);
    if (ScriptStep::CallWithState<State>(L) != 0)
        return lua_error(L);
    return lua_gettop(L);
}
