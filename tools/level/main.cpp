// quorlin-level: one program for levels, a command per job.
//
//   quorlin-level COMMAND [ARGUMENTS]     quorlin-level COMMAND --help
//
// Every command reads levels through the test bed's own reader and build,
// so what it says about a level is what the test bed would make of it.
#include <cstdio>
#include <cstring>

#include "tools/level/check.h"
#include "tools/level/export.h"
#include "tools/level/gen.h"
#include "tools/level/import.h"
#include "tools/level/map.h"
#include "tools/level/output.h"

namespace
{
    struct Command
    {
        const char* m_szName;
        int (*m_pfnRun)(int argc, char** argv);
        const char* m_szSummary;
    };

    const Command kCommands[] = {
        {"check", RunCheck, "check FILE [--json]: what is wrong with a level, cell by cell"},
        {"gen", RunGen,
         "gen --shipped|--grid N M|--staggered N M|--shape NAME|--map-only [--map] [--shuffle SEED]: write a "
         "level of box rooms"},
        {"import", RunImport,
         "import SCENE.obj | FILE.wad --map NAME | FILE.wad --list > level.mod: a level from a Wavefront OBJ scene "
         "or a map of a WAD file, then its check"},
        {"export", RunExport, "export FILE > level.obj: the level as OBJ, one object per cell"},
        {"map", RunMap, "map FILE --out PLAN.svg [--camera X Y Z YAW]: a top-down plan, and what a camera sees"},
    };

    void PrintUsage(FILE* out)
    {
        std::fprintf(out, "usage: quorlin-level COMMAND [ARGUMENTS]   (quorlin-level COMMAND --help for more)\n");
        for (const Command& command : kCommands)
            std::fprintf(out, "  %s\n", command.m_szSummary);
    }
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0)
    {
        PrintUsage(stdout);
        return OutputWritten("quorlin-level") ? 0 : 2;
    }
    if (argc >= 2)
    {
        for (const Command& command : kCommands)
        {
            if (std::strcmp(argv[1], command.m_szName) == 0)
                return command.m_pfnRun(argc - 1, argv + 1);
        }
        std::fprintf(stderr, "quorlin-level: unknown command '%s'\n", argv[1]);
    }
    PrintUsage(stderr);
    return 2;
}
