// Levels: how the level build and the visibility pass hold up as levels grow.
//
//   quorlin-bench levels [--json] [--max-cells N]
//
// Generated grids of rooms and corridors of about 100, 1,000, 10,000 and
// 100,000 cells (staggered: doorways seldom in line, so that a view reaches
// about as far in a large grid as in a small one and the rows show what the
// level's size alone costs), each once with its records in neighbour order
// and once in a seeded random order, are written to a level file, read, built and linked;
// then the viewer's camera runs the pass from a fixed set of seeded random
// placements (the same kind at every size: eye height in a random cell, half a
// unit off its walls, a random yaw). Each placement's pass is timed twice:
// cold, after a pass elsewhere in the level, and warm, right after the cold
// one, as consecutive frames run; the warm median is the pass median.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "world/portal.h"

class Cell;
struct Placement;

// What the levels report times its passes from: seeded random placements
// (this seed names them), this many, each run this many rounds after a warm
// one. The maps report takes the same.
namespace LevelsReport
{
    constexpr uint32_t kPlacementSeed = 1234;
    constexpr size_t kPlacements = 1000;
    constexpr int kRounds = 3;

    inline double MillisecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
}

struct LevelRow
{
    std::string m_Level; // "grid NxN"
    std::string m_Order; // "neighbour" or "random"
    size_t m_nCells = 0;
    size_t m_nPortals = 0;
    double m_fReadMs = 0.0;           // reading the level file
    double m_fBuildMs = 0.0;          // building the cells and linking the portals
    double m_fPassMedianNs = 0.0;     // a pass after one from the same placement
    double m_fColdPassMedianNs = 0.0; // a pass after one from elsewhere
    double m_fCellsPerPass = 0.0;     // cells entered
    double m_fCulled = 0.0;           // 1 - entered / cells
    double m_fAllocationsPerPass = 0.0;
};

// The grid sizes (rooms per side) of the levels, smallest first.
std::vector<int> LevelGridSizes();
// Cells of an n x n grid.
size_t GridCells(int n);

// Measures the n x n grid in neighbour or random record order; placements
// is the number of camera placements, each run rounds times after one warm
// round. False, with one line in error, when the level file cannot be
// written or read back.
bool MeasureLevel(int n, bool randomOrder, size_t placements, int rounds, LevelRow& row, std::string& error);

// The camera's pass, timed from each placement as the levels are: each run
// rounds times after one warm round, cold after a pass elsewhere and warm
// right after it; the warm median is the pass median. cells must be built
// and linked; the camera is made in the first cell and gone afterwards.
struct PassFigures
{
    double m_fMedianNs = 0.0;
    double m_fColdMedianNs = 0.0;
    double m_fCellsPerPass = 0.0; // cells entered
    double m_fAllocationsPerPass = 0.0;
};
PassFigures TimePasses(std::vector<Cell>& cells, const std::vector<Placement>& placements, int rounds,
                       VisibilityPass pass = VisibilityPass::Designed);

void WriteLevelsHeader(FILE* out);
void WriteLevelsRow(FILE* out, const LevelRow& row);
void WriteLevelsJson(FILE* out, const std::vector<LevelRow>& rows);

// The subcommand: arguments after "levels". Returns the exit status.
int RunLevelsCommand(int argc, char** argv);
