// quorlin-vischeck's command line (see options.h).
#include "tools/vischeck/options.h"

#include "libutil/argnumber.h"

namespace Vischeck
{
    const char* const kProgram = "quorlin-vischeck";
}

namespace
{
    using Vischeck::kProgram;

    // The upper bound --placements accepts.
    const long kMaxPlacements = 1000000;

    // On standard output for --help, and on standard error for a word that is refused.
    void PrintUsage(FILE* out)
    {
        std::fprintf(out,
                     "usage: %s [level.mod ...] [--placements N] [--seed S] [--save-worst DIR] [--list] "
                     "[--at CELL X Y Z YAW] [--pass designed|exact|pvs] [--no-rays]\n",
                     kProgram);
    }

    // --at's five words from words[0] on: a cell number (from 1, as the
    // loader's messages and quorlin-level count cells) and the four numbers
    // of a position and a yaw.
    bool ReadAt(char** words, Placement& at)
    {
        // The caller has checked that five words follow --at. The cell number is checked only
        // against this fixed range, not against the level's count of cells.
        long cell = 0;
        if (!ParseLong(words[0], 1, 65536, cell) || !ParseFloat(words[1], at.m_vPosition.x) ||
            !ParseFloat(words[2], at.m_vPosition.y) || !ParseFloat(words[3], at.m_vPosition.z) ||
            !ParseFloat(words[4], at.m_fYaw))
            return false;
        // "--at 3 ..." gives m_nCell 2.
        at.m_nCell = size_t(cell - 1);
        // A w of 1 makes the position a point.
        at.m_vPosition.w = 1.0f;
        return true;
    }
}

bool Vischeck::ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // The number of words after this one. An option whose value is missing fails its test and
        // falls through to the last branch, which refuses it with the usage.
        const int left = argc - 1 - i;
        if (arg == "--placements" && left >= 1)
        {
            if (!ParseLong(argv[++i], 1, kMaxPlacements, options.m_nPlacements))
            {
                std::fprintf(stderr, "%s: --placements wants a whole number from 1 to %ld, not '%s'\n", kProgram,
                             kMaxPlacements, argv[i]);
                return false;
            }
        }
        else if (arg == "--seed" && left >= 1)
        {
            long seed = 0;
            // The range covers every uint32_t, so the cast that follows keeps the value exactly.
            if (!ParseLong(argv[++i], 0, 0xffffffffL, seed))
            {
                std::fprintf(stderr, "%s: --seed wants a whole number from 0 to 4294967295, not '%s'\n", kProgram,
                             argv[i]);
                return false;
            }
            options.m_nSeed = uint32_t(seed);
        }
        else if (arg == "--save-worst" && left >= 1)
        {
            options.m_SaveDir = argv[++i];
        }
        else if (arg == "--list")
        {
            options.m_bList = true;
        }
        else if (arg == "--no-rays")
        {
            options.m_bRays = false;
        }
        else if (arg == "--at" && left >= 5)
        {
            if (!ReadAt(argv + i + 1, options.m_At))
            {
                std::fprintf(stderr, "%s: --at wants CELL X Y Z YAW (a cell number from 1 and four numbers)\n", kProgram);
                return false;
            }
            options.m_bAt = true;
            // Skips the five words of --at; the loop's ++i then moves past the last of them.
            i += 5;
        }
        else if (arg == "--pass" && left >= 1)
        {
            if (!ParseVisibilityPass(argv[++i], options.m_Pass))
            {
                std::fprintf(stderr, "%s: --pass wants designed, exact or pvs, not '%s'\n", kProgram, argv[i]);
                return false;
            }
        }
        else if (!arg.empty() && arg[0] != '-')
        {
            // Any word not starting with '-' is a level, so a lone "-" is refused.
            options.m_Levels.push_back(arg);
        }
        else if (arg == "--help")
        {
            PrintUsage(stdout);
            options.m_bHelp = true;
            // Returns at once: later words are not read and no default level is added.
            return true;
        }
        else
        {
            PrintUsage(stderr);
            return false;
        }
    }
    // With no level named, the shell's level is measured.
    if (options.m_Levels.empty())
        options.m_Levels.push_back("TestLevel.mod");
    return true;
}
