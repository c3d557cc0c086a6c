// Levels: generated grids read, built and looked through, size by size.
#include "levels.h"

#include "allocations.h"
#include "figures.h"

#include "objects/camera.h"
#include "objects/placement.h"
#include "objects/viewer.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    using namespace LevelsReport;

    // A fixed seed: every run's random-order level has its cells in the same shuffled order, so
    // rows compare across runs.
    const uint32_t kShuffleSeed = 20261213;

    // Placements in cells picked at random, half a unit off the walls. This
    // report's seed names its placements with x drawn before z.
    std::vector<Placement> MakePlacements(const BoxLevel& level, size_t count)
    {
        // Seeded, so a level gives the same placements on every run; the draws go cell, x, z, then
        // yaw, and changing that order changes every placement.
        std::mt19937 random(kPlacementSeed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto next = [&]() { return unit(random); };
        std::vector<Placement> placements;
        for (size_t k = 0; k < count; ++k)
        {
            // The cell is drawn from the generator directly, not through the unit distribution,
            // before the placement's unit draws.
            const size_t i = size_t(random() % level.m_Cells.size());
            const BoxCell& box = level.m_Cells[i];
            const float x = Placements::Across(box.m_fX0, box.m_fX1, 0.5f, next());
            const float z = Placements::Across(box.m_fZ0, box.m_fZ1, 0.5f, next());
            // Eye height above the cell's floor, not its centre.
            const XVector position(x, box.m_fY0 + Placements::kEyeHeight, z, 1.0f);
            placements.push_back(Placement{i, position, Placements::Yaw(next)});
        }
        return placements;
    }

    // A level file in the temporary folder, removed with this object.
    class ScratchFile
    {
    public:
        // mkstemp creates the file under a unique name; the descriptor is closed at once and only
        // the path is kept. On failure the path stays empty, which MeasureLevel reports as an
        // error.
        ScratchFile()
        {
            char path[] = "/tmp/quorlin-levels-XXXXXX";
            const int fd = mkstemp(path);
            if (fd >= 0)
            {
                close(fd);
                m_Path = path;
            }
        }
        ~ScratchFile()
        {
            // Only a file this object created is removed.
            if (!m_Path.empty())
                std::remove(m_Path.c_str());
        }
        const std::string& Path() const { return m_Path; }

    private:
        std::string m_Path;
    };

    int Usage()
    {
        std::fprintf(stderr, "usage: quorlin-bench levels [--json] [--max-cells N]\n");
        return 2;
    }
}

std::vector<int> LevelGridSizes() { return {6, 18, 58, 183}; }

// Cells of an n x n staggered grid: 6 gives 96, 18 gives 936, 58 gives 9,976, 183 gives 100,101.
size_t GridCells(int n) { return size_t(3 * n * n - 2 * n); }

PassFigures TimePasses(std::vector<Cell>& cells, const std::vector<Placement>& placements, int rounds,
                       VisibilityPass passKind)
{
    PassFigures figures;
    // The window size is set before the camera is made and set up.
    g_nWindowWidth = Viewer::kWindowSize;
    g_nWindowHeight = Viewer::kWindowSize;
    std::unique_ptr<Camera> camera(new Camera(&cells[0]));
    Viewer::SetUp(*camera);
    camera->SetPass(passKind);

    // The first pass from a placement meets its cells cold (the one before
    // looked somewhere else in the level); the second runs on what the first
    // brought into the caches, as a frame does after the one before it. The
    // first round only warms the pass's own buffers.
    auto pass = [&](const Placement& p) {
        camera->PlaceAt(&cells[p.m_nCell], p.m_vPosition, p.m_fYaw);
        const Clock::time_point start = Clock::now();
        camera->UpdateVisibility();
        return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    };
    std::vector<int64_t> cold, warm;
    size_t entered = 0, allocations = 0;
    // rounds + 1 rounds: round 0 is thrown away, so 4 rounds over 50 placements keep 200 cold and
    // 200 warm timings.
    for (int round = 0; round <= rounds; ++round)
    {
        for (const Placement& p : placements)
        {
            const int64_t coldNs = pass(p);
            if (round == 0)
                continue;
            // Only the warm pass is counted, so allocations per pass mean allocations of a frame
            // that follows a frame from the same place.
            Allocations::Start();
            const int64_t warmNs = pass(p);
            allocations += Allocations::Stop();
            cold.push_back(coldNs);
            warm.push_back(warmNs);
            // The warm pass's count; the cold pass from the same placement enters the same cells.
            entered += camera->m_VisitedCells.size();
        }
    }
    // No passes (no rounds or no placements) leaves every figure at 0, as SpreadOf does for no
    // values.
    const double passes = double(warm.size());
    figures.m_fMedianNs = SpreadOf(warm).m_fMedian;
    figures.m_fColdMedianNs = SpreadOf(cold).m_fMedian;
    figures.m_fCellsPerPass = passes > 0 ? double(entered) / passes : 0.0;
    figures.m_fAllocationsPerPass = passes > 0 ? double(allocations) / passes : 0.0;

    // Done while the pointer is still live; the cells belong to the caller and outlive this
    // camera.
    UnlistObject(cells[0], camera.get()); // the cell the camera was built in
    camera.reset();
    return figures;
}

bool MeasureLevel(int n, bool randomOrder, size_t placementCount, int rounds, LevelRow& row, std::string& error)
{
    BoxLevel level = MakeStaggeredGridLevel(n, n);
    if (randomOrder)
        level.ShuffleCells(kShuffleSeed);
    // Reset first: the portal count below is summed with += and must start at 0.
    row = LevelRow();
    row.m_Level = "grid " + std::to_string(n) + "x" + std::to_string(n);
    row.m_Order = randomOrder ? "random" : "neighbour";

    ScratchFile file;
    {
        // The stream lives in its own scope so it is closed before the file is read back.
        std::ofstream out(file.Path());
        // The flush is checked too, so a write that fails only when flushed still fails the row.
        if (file.Path().empty() || !out || !level.Write(out, error) || !(out.flush()))
        {
            error = "cannot write a scratch level file" + (error.empty() ? std::string() : ": " + error);
            return false;
        }
    }

    // Read time covers opening and parsing the file, not writing it.
    Clock::time_point start = Clock::now();
    LevelModel model;
    if (!ReadLevelModel(file.Path().c_str(), model, error))
        return false;
    row.m_fReadMs = MillisecondsSince(start);

    start = Clock::now();
    std::vector<Cell> cells(model.size());
    for (size_t i = 0; i < model.size(); ++i)
        BuildCell(*model[i], cells[i]);
    LinkPortals(cells);
    row.m_fBuildMs = MillisecondsSince(start);
    // The model is no longer used once the cells are built; it is freed before the passes are
    // timed.
    model.clear();

    row.m_nCells = cells.size();
    for (const Cell& cell : cells)
        row.m_nPortals += cell.m_Portals.size();

    const PassFigures figures = TimePasses(cells, MakePlacements(level, placementCount), rounds);
    row.m_fPassMedianNs = figures.m_fMedianNs;
    row.m_fColdPassMedianNs = figures.m_fColdMedianNs;
    row.m_fCellsPerPass = figures.m_fCellsPerPass;
    // 96 cells with 4.8 cells per pass give 1 - 0.05 = 0.95, printed as 95.00%.
    row.m_fCulled = 1.0 - row.m_fCellsPerPass / double(row.m_nCells);
    row.m_fAllocationsPerPass = figures.m_fAllocationsPerPass;
    return true;
}

void WriteLevelsHeader(FILE* out)
{
    std::fprintf(out, "%-12s %-9s %8s %8s %9s %10s %14s %8s %11s %8s %12s\n", "level", "order", "cells", "portals",
                 "read ms", "build ms", "pass median ns", "cold ns", "cells/pass", "culled", "allocs/pass");
}

void WriteLevelsRow(FILE* out, const LevelRow& r)
{
    // Each width matches the header's; the culled column is 7 digits plus the percent sign,
    // filling the header's 8.
    std::fprintf(out, "%-12s %-9s %8zu %8zu %9.1f %10.1f %14.0f %8.0f %11.2f %7.2f%% %12.2f\n", r.m_Level.c_str(),
                 r.m_Order.c_str(), r.m_nCells, r.m_nPortals, r.m_fReadMs, r.m_fBuildMs, r.m_fPassMedianNs,
                 r.m_fColdPassMedianNs, r.m_fCellsPerPass, 100.0 * r.m_fCulled, r.m_fAllocationsPerPass);
    // Flushed so a row appears as soon as it is measured, even when stdout is a pipe.
    std::fflush(out);
}

void WriteLevelsJson(FILE* out, const std::vector<LevelRow>& rows)
{
    std::fprintf(out, "[");
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const LevelRow& r = rows[i];
        // Each object after the first is preceded by a comma, so the array has no trailing comma.
        std::fprintf(out,
                     "%s\n  {\"level\": \"%s\", \"order\": \"%s\", \"cells\": %zu, \"portals\": %zu, "
                     "\"read_ms\": %.3f, \"build_ms\": %.3f, \"pass_median_ns\": %.1f, \"pass_median_cold_ns\": %.1f, "
                     "\"cells_per_pass\": %.4f, "
                     "\"culled\": %.6f, \"allocations_per_pass\": %.4f}",
                     i ? "," : "", r.m_Level.c_str(), r.m_Order.c_str(), r.m_nCells, r.m_nPortals, r.m_fReadMs,
                     r.m_fBuildMs, r.m_fPassMedianNs, r.m_fColdPassMedianNs, r.m_fCellsPerPass, r.m_fCulled,
                     r.m_fAllocationsPerPass);
    }
    std::fprintf(out, "\n]\n");
}

int RunLevelsCommand(int argc, char** argv)
{
    bool json = false;
    // By default the cap is the largest grid's count, so every size is measured.
    size_t maxCells = GridCells(LevelGridSizes().back());
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (std::strcmp(argv[i], "--max-cells") == 0 && i + 1 < argc)
        {
            const char* text = argv[++i];
            char* end = nullptr;
            errno = 0;
            const unsigned long long value = std::strtoull(text, &end, 10);
            // strtoull would accept a minus sign and wrap the value, so a leading '-' is refused.
            // Empty text, trailing characters and out-of-range values are refused too.
            if (end == text || *end != '\0' || errno != 0 || text[0] == '-')
                return Usage();
            maxCells = size_t(value);
        }
        else
            return Usage();
    }

    if (!json)
        WriteLevelsHeader(stdout);
    std::vector<LevelRow> rows;
    for (int n : LevelGridSizes())
    {
        // The sizes ascend, so the first one over the cap ends the run: --max-cells 1000 measures
        // 6 and 18 (96 and 936 cells) and stops at 58.
        if (GridCells(n) > maxCells)
            break;
        // Each size is measured in file order first, then shuffled.
        for (bool randomOrder : {false, true})
        {
            LevelRow row;
            std::string error;
            // A failure ends the command with status 1. Rows already printed as text stay printed,
            // but JSON prints nothing.
            if (!MeasureLevel(n, randomOrder, kPlacements, kRounds, row, error))
            {
                std::fprintf(stderr, "quorlin-bench levels: %s\n", error.c_str());
                return 1;
            }
            rows.push_back(row);
            // Large levels take a while: each row is shown once measured.
            if (!json)
                WriteLevelsRow(stdout, row);
        }
    }
    if (json)
        WriteLevelsJson(stdout, rows);
    return 0;
}
