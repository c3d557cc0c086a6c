// The levels report on small grids: the same level whatever the record
// order, a pass that allocates nothing once warm and culls most of a grid,
// and the rows as the report prints them.
#include "capture.h"
#include "levels.h"

#include "world/boxlevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

namespace
{
    // Runs the JSON writer against an in-memory stream through CaptureReport and returns exactly
    // the text it printed.
    std::string Json(const std::vector<LevelRow>& rows)
    {
        return CaptureReport([&](FILE* out) { WriteLevelsJson(out, rows); });
    }
}

TEST(Levels, GridSizesGiveTheAdvertisedCellCounts)
{
    std::vector<size_t> cells;
    // Each size from LevelGridSizes must give these four cell counts in this order, and a built 6
    // by 6 grid must hold exactly GridCells(6) cells.
    for (int n : LevelGridSizes())
        cells.push_back(GridCells(n));
    EXPECT_EQ(cells, (std::vector<size_t>{96, 936, 9976, 100101}));
    EXPECT_EQ(MakeGridLevel(6, 6).m_Cells.size(), GridCells(6));
}

TEST(Levels, ShufflingKeepsTheCellsAndChangesTheOrder)
{
    BoxLevel ordered = MakeGridLevel(4, 4);
    BoxLevel shuffled = ordered, again = ordered;
    // Two copies shuffled with seed 7 must agree, must differ from the built order, and must sort
    // back to the same names, so nothing is lost or duplicated.
    shuffled.ShuffleCells(7);
    again.ShuffleCells(7);
    auto names = [](const BoxLevel& level) {
        std::vector<std::string> list;
        for (const BoxCell& cell : level.m_Cells)
            list.push_back(cell.m_Name);
        return list;
    };
    EXPECT_EQ(names(shuffled), names(again)) << "one seed, one order";
    EXPECT_NE(names(shuffled), names(ordered));
    std::vector<std::string> a = names(shuffled), b = names(ordered);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

TEST(Levels, BothOrdersBuildTheSameLevelAndAWarmPassAllocatesNothing)
{
    LevelRow neighbour, random;
    std::string error;
    // The && skips the random run when the neighbour run fails, so error then holds the first
    // failure's message.
    const bool measured =
        MeasureLevel(6, false, 200, 1, neighbour, error) && MeasureLevel(6, true, 200, 1, random, error);
    ASSERT_TRUE(measured) << error;

    EXPECT_EQ(neighbour.m_nCells, 96u);
    EXPECT_EQ(random.m_nCells, 96u);
    // 60 corridors, each an opening at both ends seen from both sides.
    EXPECT_EQ(neighbour.m_nPortals, 240u);
    EXPECT_EQ(random.m_nPortals, 240u);
    EXPECT_EQ(neighbour.m_Order, "neighbour");
    EXPECT_EQ(random.m_Order, "random");
    for (const LevelRow* row : {&neighbour, &random})
    {
        // Zero allocations is an exact comparison, so one allocation in a warm pass fails it. More
        // than one cell per pass shows portals were followed, and culled above 0.8 means most of
        // the 96 cells were skipped.
        EXPECT_EQ(row->m_fAllocationsPerPass, 0.0) << row->m_Order;
        EXPECT_GT(row->m_fCellsPerPass, 1.0) << row->m_Order << ": the passes look through portals";
        EXPECT_GT(row->m_fCulled, 0.8) << row->m_Order;
        EXPECT_GT(row->m_fPassMedianNs, 0.0) << row->m_Order;
    }

    const std::string json = Json({neighbour, random});
    std::vector<std::string> keys;
    const std::regex key("\"([a-z_]+)\":");
    // Collects every quoted key of lowercase letters and underscores that comes before a colon, in
    // print order across the whole document.
    for (std::sregex_iterator it(json.begin(), json.end(), key), end; it != end; ++it)
        keys.push_back((*it)[1]);
    const std::vector<std::string> row = {"level",
                                          "order",
                                          "cells",
                                          "portals",
                                          "read_ms",
                                          "build_ms",
                                          "pass_median_ns",
                                          "pass_median_cold_ns",
                                          "cells_per_pass",
                                          "culled",
                                          "allocations_per_pass"};
    // Two rows must give the same eleven keys twice, in this order, and the document must open as
    // a JSON array.
    std::vector<std::string> expected = row;
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(keys, expected) << json;
    EXPECT_EQ(json.front(), '[');
}
