// quorlin-lua: a script host for the script layer.
//
// Runs one Lua script (the file named on the command line, or standard input
// when there is none or it is "-") in a state with the standard libraries,
// the node functions, the IRender and IGameEntity method tables, RenderAll
// and the host's node types Ball and Lamp. A script error is printed on
// standard error and gives exit status 1, also one the script does not end
// at (an override's error, which RenderAll reports and goes on after); a
// usage error gives 2. --help prints the usage on standard output.
#include <cstdio>
#include <cstring>

#include "libcomponents/noderegistry.h"
#include "libcomponents/scripthost.h"
#include "libluabinder/luabinder.h"
#include "libluabinder/luacompat.h"
#include "tools/level/output.h"

int main(int argc, char** argv)
{
    const char* const usage = "usage: quorlin-lua [script.lua | -]\n";
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        std::fputs(usage, stdout);
        return OutputWritten("quorlin-lua") ? 0 : 1;
    }
    if (argc > 2)
    {
        std::fputs(usage, stderr);
        return 2;
    }
    const char* path = (argc == 2 && std::strcmp(argv[1], "-") != 0) ? argv[1] : nullptr;

    lua_State* L = LuaCompat_NewState();
    if (!L)
    {
        std::fprintf(stderr, "quorlin-lua: cannot create a Lua state\n");
        return 1;
    }
    int status = OpenScriptHost(L) ? 0 : 1;
    if (status == 0)
    {
        status = luaL_loadfile(L, path);
        if (status == 0)
            status = lua_pcall(L, 0, 0, 0);
        if (status != 0)
            LuaCompat_PrintError(L, stderr, "quorlin-lua: ");
    }

    lua_close(L);
    LB_SetState(nullptr);
    LB_FreeArgs();
    DestroyAllNodes();
    const bool errors = LuaCompat_ReportedErrors() > 0;
    // What the script printed must have reached standard output too.
    return status == 0 && !errors && OutputWritten("quorlin-lua") ? 0 : 1;
}
