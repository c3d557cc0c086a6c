// quorlin-vischeck's command line:
//
//   quorlin-vischeck [level.mod ...] [--placements N] [--seed S] [--save-worst DIR]
//                    [--list] [--at CELL X Y Z YAW] [--pass designed|exact|pvs] [--no-rays]
//
// The levels to measure (the shell's "TestLevel.mod" when none is given),
// how many seeded random placements to measure each at, or one placement
// given with --at, the pass measured, whether to count the cells the
// picture's rays reach (on unless --no-rays: it takes as long as drawing the
// pictures), and what to write besides the summary lines. A word that is not an option's is refused with one line on
// standard error. Cells are numbered from 1 wherever a person reads or
// writes one, as the loader's messages and quorlin-level number them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/placement.h"
#include "world/portal.h"

namespace Vischeck
{
    // The tool's name, which starts every line it writes on standard error.
    extern const char* const kProgram;

    struct Options
    {
        std::vector<std::string> m_Levels;
        long m_nPlacements = 500;
        uint32_t m_nSeed = 1;
        std::string m_SaveDir;
        bool m_bList = false;
        bool m_bAt = false;
        bool m_bRays = true;
        Placement m_At;
        bool m_bHelp = false; // --help: the usage is printed, nothing else to do
        VisibilityPass m_Pass = VisibilityPass::Designed;
    };

    // Fills options from the command line; on bad input prints one line on
    // standard error and answers false.
    bool ParseOptions(int argc, char** argv, Options& options);
}
