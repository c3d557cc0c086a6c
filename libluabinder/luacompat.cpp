// Lua 5.0 behaviour on top of the Lua 5.1 library (see luacompat.h).
#include "libluabinder/luacompat.h"

#include <cstdio>

lua_State* LuaCompat_NewState()
{
    lua_State* L = luaL_newstate();
    if (L)
        luaL_openlibs(L);
    return L;
}

void LuaCompat_ReportError(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "%s\n", message ? message : "(error object is not a string)");
    std::fflush(stderr);
    lua_pop(L, 1);
}
