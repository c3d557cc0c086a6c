// quorlin-level: one program for levels.
//
//   quorlin-level COMMAND [ARGUMENTS]     quorlin-level COMMAND --help
//
// Every command reads levels through the test bed's own reader and build;
// this file only picks the command from the table.
#include <cstring>
#include <iostream>

#include "tools/level/export.h"
#include "tools/level/import.h"
#include "tools/level/map.h"

namespace
{
    struct Command
    {
        const char* m_szName;
        int (*m_pRun)(int argc, char** argv);
        const char* m_szSummary;
    };

    const Command kCommands[] = {
        {"import", RunImport, "import SCENE.obj > level.mod   a level from a Wavefront OBJ scene"},
        {"export", RunExport, "export FILE > level.obj        the level as OBJ, one object per cell"},
        {"map", RunMap, "map FILE --out PLAN.svg [--camera X Y Z YAW]   a top-down plan, and what a camera sees"},
    };

    void PrintUsage(std::ostream& out)
    {
        out << "usage: quorlin-level COMMAND [ARGUMENTS]   (quorlin-level COMMAND --help for one command)\n";
        for (const Command& command : kCommands)
            out << "  quorlin-level " << command.m_szSummary << "\n";
    }
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    {
        PrintUsage(std::cout);
        return 0;
    }
    if (argc >= 2)
    {
        for (const Command& command : kCommands)
        {
            // The command sees itself as argv[0].
            if (std::strcmp(argv[1], command.m_szName) == 0)
                return command.m_pRun(argc - 1, argv + 1);
        }
        std::cerr << "quorlin-level: unknown command \"" << argv[1] << "\"\n";
    }
    PrintUsage(std::cerr);
    return 2;
}
