// The maps report on the small WAD the level tests keep: a map imported,
// built and measured with both passes, a map the import refuses given a row
// of its own, placements that stand inside their cells, and the summary's
// figures.
#include "capture.h"
#include "maps.h"

#include "objects/placement.h"
#include "tempfiles.h"
#include "tools/level/wadfile.h"
#include "world/boxlevel.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/levelvisibility.h"
#include "world/portal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace
{
    const std::string kFixture = std::string(QUORLIN_SOURCE_DIR) + "/tests/level/fixtures/rooms_gl.wad";

    // The fixture's map as MAP01, and MAP02 the same map without its
    // vertices: the import refuses it.
    std::string TwoMaps()
    {
        WadFile fixture, out;
        std::string error;
        // The whole file in memory: every lump is copied.
        std::ifstream in(kFixture, std::ios::binary);
        fixture.m_Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_TRUE(ReadWadDirectory(fixture, error)) << error;
        size_t first = 0, last = 0;
        EXPECT_TRUE(FindMapLumps(fixture, "MAP01", first, last));
        for (const char* name : {"MAP01", "MAP02"})
        {
            for (size_t i = first; i < last; ++i)
            {
                const WadLump& lump = fixture.m_Lumps[i];
                std::vector<uint8_t> bytes(fixture.m_Bytes.begin() + lump.m_nOffset,
                                           fixture.m_Bytes.begin() + lump.m_nOffset + lump.m_nSize);
                if (std::string(name) == "MAP02" && lump.m_Name == "VERTEXES")
                    bytes.clear();
                AddLump(out, i == first ? name : lump.m_Name, bytes);
            }
        }
        const std::vector<uint8_t> bytes = WriteWad(out, false);
        return std::string(bytes.begin(), bytes.end());
    }

    MapPassRow Pass(double medianNs, double cellsPerPass, double culled)
    {
        MapPassRow pass;
        pass.m_fPassMedianNs = medianNs;
        pass.m_fCellsPerPass = cellsPerPass;
        pass.m_fCulled = culled;
        return pass;
    }
}

// Both maps get a row: the sound one with its figures, measured as the levels
// report measures (no allocation in a warm pass, most cells culled), the
// other with the import's reason; the JSON document says the same.
TEST(Maps, AMapIsMeasuredAndARefusedMapGetsARow)
{
    const testkit::TempFile wad(TwoMaps(), "two.wad");
    MapRow sound, refused;
    EXPECT_TRUE(MeasureMap(wad.Path(), "MAP01", 200, 1, sound));
    EXPECT_FALSE(MeasureMap(wad.Path(), "MAP02", 200, 1, refused));

    EXPECT_EQ(sound.m_Refused, "");
    EXPECT_EQ(sound.m_Map, "MAP01");
    EXPECT_NE(sound.m_Wad.find("two.wad"), std::string::npos);
    EXPECT_EQ(sound.m_Wad.find('/'), std::string::npos) << "the file's name, not its path";
    EXPECT_EQ(sound.m_nCells, 9u);
    EXPECT_EQ(sound.m_nPortals, 12u);
    EXPECT_GT(sound.m_fImportMs, 0.0);
    for (const MapPassRow* pass : {&sound.m_Designed, &sound.m_Exact})
    {
        EXPECT_GT(pass->m_fPassMedianNs, 0.0);
        EXPECT_GE(pass->m_fCellsPerPass, 1.0);
        EXPECT_NEAR(pass->m_fCulled, 1.0 - pass->m_fCellsPerPass / 9.0, 1e-9);
        EXPECT_EQ(pass->m_fAllocationsPerPass, 0.0);
    }
    EXPECT_NE(refused.m_Refused, "");
    EXPECT_EQ(refused.m_Refused.find('\n'), std::string::npos);

    MapRow shipped;
    ASSERT_TRUE(MeasureShippedLevel(200, 1, shipped)) << shipped.m_Refused;
    const std::vector<MapRow> rows = {sound, refused};
    const MapsSummary summary = SummarizeMaps(shipped, rows);
    EXPECT_EQ(summary.m_nMaps, 2u);
    EXPECT_EQ(summary.m_nRefused, 1u);

    const std::string json = CaptureReport([&](FILE* out) { WriteMapsJson(out, shipped, rows, summary); });
    EXPECT_TRUE(std::regex_search(json, std::regex("\"map\": \"MAP01\", \"cells\": 9, \"portals\": 12, ")));
    EXPECT_TRUE(std::regex_search(json, std::regex("\"map\": \"MAP02\", \"refused\": \"[^\"]+\"\\}")));
    EXPECT_TRUE(std::regex_search(json, std::regex("\"shipped\": \\{[^\\n]*\"import_ms\": null")));
    EXPECT_TRUE(std::regex_search(json, std::regex("\"summary\": \\{\"maps\": 2, \"refused\": 1, ")));
    const std::string text = CaptureReport([&](FILE* out) { WriteMapsRow(out, refused); });
    EXPECT_TRUE(std::regex_match(text, std::regex("\\S*two\\.wad +MAP02 +refused: [^\\n]+\\n"))) << text;
}

// The pvs pass is timed on a level that carries the map's own visibility,
// its figures after the other two on the row and named in JSON; a level
// without it keeps the row it always had.
TEST(Maps, ThePvsPassIsTimedWhereTheLevelCarriesItsVisibility)
{
    std::vector<Cell> cells;
    ASSERT_TRUE(LoadLevel(QUORLIN_SOURCE_DIR "/levels/TestLevel.mod", cells));
    MapRow plain;
    ASSERT_TRUE(MeasureCells(cells, 50, 1, plain));
    EXPECT_FALSE(plain.m_bPvs);
    const std::string plainText = CaptureReport([&](FILE* out) { WriteMapsRow(out, plain); });
    EXPECT_EQ(plainText.find("pvs"), std::string::npos) << plainText;

    // Every cell a cluster of its own that sees only itself and the next.
    LevelVisibility visibility;
    visibility.m_nClusters = int32_t(cells.size());
    visibility.m_nRowBytes = (visibility.m_nClusters + 7) / 8;
    visibility.m_Rows.assign(cells.size() * size_t(visibility.m_nRowBytes), 0);
    for (int32_t c = 0; c < visibility.m_nClusters; ++c)
    {
        visibility.m_CellClusters.push_back(c);
        for (int32_t seen : {c, (c + 1) % visibility.m_nClusters})
            visibility.m_Rows[size_t(c * visibility.m_nRowBytes + seen / 8)] |= uint8_t(1u << (seen % 8));
    }
    AttachVisibility(cells, visibility);
    MapRow carrying;
    carrying.m_Wad = "shipped";
    carrying.m_Map = "-";
    ASSERT_TRUE(MeasureCells(cells, 50, 1, carrying));
    ASSERT_TRUE(carrying.m_bPvs);
    EXPECT_GT(carrying.m_Pvs.m_fPassMedianNs, 0.0);
    EXPECT_GE(carrying.m_Pvs.m_fCellsPerPass, 1.0);
    EXPECT_LE(carrying.m_Pvs.m_fCellsPerPass, 2.0) << "a cell's row lists two cells";
    EXPECT_EQ(carrying.m_Pvs.m_fAllocationsPerPass, 0.0);
    const std::string text = CaptureReport([&](FILE* out) { WriteMapsRow(out, carrying); });
    EXPECT_TRUE(std::regex_search(text, std::regex(" \\| pvs +[0-9]+ +[0-9.]+ +[0-9.]+% +0\\.00\n$"))) << text;
    const MapsSummary summary = SummarizeMaps(plain, {carrying});
    const std::string json = CaptureReport([&](FILE* out) { WriteMapsJson(out, plain, {carrying}, summary); });
    EXPECT_TRUE(std::regex_search(json, std::regex("\"exact\": \\{[^}]*\\}, \"pvs\": \\{\"pass_median_ns\": "))) << json;
}

// Every placement stands half a unit inside its cell's walls and openings,
// in the boxes of the shipped level as in a slanted piece, where half the
// points of its box lie outside; and a level whose cells are too small for
// the eye gets none.
TEST(Maps, PlacementsStandInsideTheirCells)
{
    // A triangular prism, its slanted side on x + z = 10.
    const char* const kWedge = "MESH wedge\n VERTICES 6\n NORMALS 0\n TEXCOORDS 0\n FACES 5\n POSITIONS\n"
                               "  0 0 0\n 10 0 0\n 0 0 10\n 0 6 0\n 10 6 0\n 0 6 10\n NORMALLIST\n TEXCOORDLIST\n"
                               " FACE 3 MATERIAL 0\n 0 0 0  2 0 0  1 0 0\n FACE 3 MATERIAL 0\n 3 0 0  4 0 0  5 0 0\n"
                               " FACE 4 MATERIAL 0\n 0 0 0  1 0 0  4 0 0  3 0 0\n"
                               " FACE 4 MATERIAL 0\n 0 0 0  3 0 0  5 0 0  2 0 0\n"
                               " FACE 4 MATERIAL 0\n 1 0 0  2 0 0  5 0 0  4 0 0\n";
    std::vector<std::vector<Cell>> levels;
    {
        const BoxLevel shipped = MakeTestLevel();
        levels.emplace_back(shipped.m_Cells.size());
        for (size_t i = 0; i < shipped.m_Cells.size(); ++i)
        {
            MeshRecord record;
            std::string error;
            ASSERT_TRUE(shipped.MakeMesh(i, record, error)) << error;
            BuildCell(record, levels.back()[i]);
        }
        LinkPortals(levels.back());
        std::istringstream text(kWedge);
        LevelModel model;
        std::string error;
        ASSERT_TRUE(ReadLevelModel(text, "wedge", model, error)) << error;
        levels.emplace_back(1);
        BuildCell(*model[0], levels.back()[0]);
        ASSERT_TRUE(levels.back()[0].IsClear(XVector(3, 3, 3, 1), 2.5f)) << "walls facing in";
    }
    for (const std::vector<Cell>& cells : levels)
    {
        const std::vector<Placement> placements = MakeCellPlacements(cells, 300);
        ASSERT_EQ(placements.size(), 300u);
        EXPECT_EQ(MakeCellPlacements(cells, 300)[299].m_vPosition.x, placements[299].m_vPosition.x) << "seeded";
        for (const Placement& p : placements)
        {
            const Cell& cell = cells[p.m_nCell];
            EXPECT_TRUE(cell.IsClear(p.m_vPosition, 0.499f));
            for (const Portal* portal : cell.m_Portals)
                EXPECT_GE(portal->GetPlane().Distance(p.m_vPosition), 0.499f);
        }
    }

    // A box narrower than the two margins has no point for the eye.
    BoxLevel narrow;
    narrow.AddCell("narrow", 0, 0.8f, 0, 4, 0, 8);
    std::vector<Cell> cells(1);
    MeshRecord record;
    std::string error;
    ASSERT_TRUE(narrow.MakeMesh(0, record, error)) << error;
    BuildCell(record, cells[0]);
    EXPECT_TRUE(MakeCellPlacements(cells, 10).empty());
    MapRow row;
    EXPECT_FALSE(MeasureCells(cells, 10, 1, row));
    EXPECT_NE(row.m_Refused, "");
}

// The summary: culled shares averaged over measured maps only, each pass's
// time per cell entered against the shipped level's, the exact median over
// the designed one, the worst map named.
TEST(Maps, SummaryJudgesEachMapAgainstTheShippedLevel)
{
    MapRow shipped;
    shipped.m_Designed = Pass(1000, 10, 0.5); // 100 ns per cell entered
    shipped.m_Exact = Pass(1000, 5, 0.6);     // 200 ns per cell entered
    MapRow a, b, refused;
    a.m_Wad = b.m_Wad = refused.m_Wad = "x.wad";
    a.m_Map = "A";
    b.m_Map = "B";
    refused.m_Map = "C";
    refused.m_Refused = "the file has no map 'C'";
    a.m_Designed = Pass(3000, 10, 0.9);  // 300 ns: 3 times
    a.m_Exact = Pass(4000, 40, 0.8);     // 100 ns: 0.5 times; exact/designed 1.33
    b.m_Designed = Pass(1000, 20, 0.99); // 50 ns: 0.5 times
    b.m_Exact = Pass(3000, 10, 0.98);    // 300 ns: 1.5 times; exact/designed 3
    b.m_Exact.m_fAllocationsPerPass = 0.25;

    const MapsSummary s = SummarizeMaps(shipped, {a, refused, b});
    EXPECT_EQ(s.m_nMaps, 3u);
    EXPECT_EQ(s.m_nRefused, 1u);
    EXPECT_DOUBLE_EQ(s.m_fMeanCulled[0], (0.9 + 0.99) / 2);
    EXPECT_DOUBLE_EQ(s.m_fMeanCulled[1], (0.8 + 0.98) / 2);
    EXPECT_DOUBLE_EQ(s.m_fWorstPerCell[0], 3.0);
    EXPECT_EQ(s.m_WorstPerCellMap[0], "x.wad A");
    EXPECT_DOUBLE_EQ(s.m_fWorstPerCell[1], 1.5);
    EXPECT_EQ(s.m_WorstPerCellMap[1], "x.wad B");
    EXPECT_DOUBLE_EQ(s.m_fWorstExactOverDesigned, 3.0);
    EXPECT_EQ(s.m_WorstExactOverDesignedMap, "x.wad B");
    EXPECT_DOUBLE_EQ(s.m_fMostAllocationsPerPass, 0.25);
}

// The command refuses a wrong command line and a file that is no WAD with
// status 2, before measuring anything.
TEST(Maps, CommandRefusesWhatItCannotRead)
{
    const testkit::TempFile notWad("MESH\n", "level.wad");
    const std::string missing = std::string(notWad.Path()) + ".missing";
    const std::vector<std::vector<std::string>> cases = {{},        {"--json"},      {kFixture, "--max-cells"},
                                                         {missing}, {notWad.Path()}, {kFixture, notWad.Path()}};
    for (const std::vector<std::string>& args : cases)
    {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunMapsCommand(int(argv.size()), argv.data());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << testing::PrintToString(args);
        EXPECT_EQ(out, "") << testing::PrintToString(args);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}
