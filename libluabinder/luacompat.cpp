// Lua 5.0 behaviour on top of the Lua 5.1 library (see luacompat.h).
#include "libluabinder/luacompat.h"

#include <cstdio>

#include "libutil/quote.h"

lua_State* LuaCompat_NewState()
{
    lua_State* L = luaL_newstate();
    if (L)
        luaL_openlibs(L);
    return L;
}

void LuaCompat_PrintError(lua_State* L, std::FILE* out, const char* prefix)
{
    // Read without lua_tostring on a number: turning it into text allocates,
    // and the collector could then run a finalizer whose error would leave
    // the caller by longjmp. Numbers are written as Lua itself writes them.
    char number[64];
    QuoteBuffer quoted;
    const char* text = "(error object is not a string)";
    if (lua_type(L, -1) == LUA_TSTRING)
    {
        size_t length = 0;
        const char* message = lua_tolstring(L, -1, &length);
        text = QuoteText(message, length, quoted, MESSAGE_LIMIT);
    }
    else if (lua_type(L, -1) == LUA_TNUMBER)
    {
        std::snprintf(number, sizeof number, LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(L, -1)));
        text = number;
    }
    std::fprintf(out, "%s%s\n", prefix, text);
    std::fflush(out);
}

namespace
{
    unsigned long s_nReportedErrors = 0;
}

void LuaCompat_ReportError(lua_State* L)
{
    ++s_nReportedErrors;
    LuaCompat_PrintError(L, stderr, "");
    lua_pop(L, 1);
}

unsigned long LuaCompat_ReportedErrors() { return s_nReportedErrors; }
