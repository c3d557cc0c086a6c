// The level file's visibility record: written and read back, refused in one
// line when hostile, and a level without it loaded as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "levelfixtures.h"
#include "tempfiles.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"
#include "world/levelvisibility.h"

using namespace levelfixtures;
using testkit::TempFile;

namespace
{
    // Two cubes side by side, joined through the face between them.
    std::string TwoCells() { return CubeRecord(ALL_FACES & ~RIGHT, 0.0f, "a") + CubeRecord(ALL_FACES & ~LEFT, 1.0f, "b"); }

    // Nine clusters, so that a row takes two bytes; cluster 8 sees only
    // clusters 0 and 8 (bits 0 of byte 0 and 0 of byte 1).
    LevelVisibility NineClusters()
    {
        LevelVisibility v;
        v.m_CellClusters = {8, -1};
        v.m_nClusters = 9;
        v.m_nRowBytes = 2;
        v.m_Rows.assign(18, 0xff);
        v.m_Rows[16] = 0x01;
        v.m_Rows[17] = 0x01;
        return v;
    }
}

TEST(LevelVisibility, ARecordWrittenReadsBackBitForBit)
{
    const LevelVisibility written = NineClusters();
    std::ostringstream out;
    WriteLevelVisibility(out, written);
    std::string rows;
    for (int r = 0; r < 8; ++r)
        rows += "ffff\n";
    EXPECT_EQ("\nCLUSTERS 2 9 2\n8 -1\n" + rows + "0101\n", out.str());

    std::istringstream in(out.str());
    std::string tag;
    in >> tag;
    LevelVisibility read;
    std::string reason;
    ASSERT_TRUE(ReadLevelVisibility(in, 2, read, reason)) << reason;
    EXPECT_EQ(written.m_CellClusters, read.m_CellClusters);
    EXPECT_EQ(written.m_nClusters, read.m_nClusters);
    EXPECT_EQ(written.m_nRowBytes, read.m_nRowBytes);
    EXPECT_EQ(written.m_Rows, read.m_Rows);
    // Bit c of a row is byte c / 8, bit c % 8.
    EXPECT_TRUE(read.Sees(8, 0));
    EXPECT_TRUE(read.Sees(8, 8));
    EXPECT_FALSE(read.Sees(8, 1));
    EXPECT_FALSE(read.Sees(8, 7));
    EXPECT_TRUE(read.Sees(0, 8));
    EXPECT_FALSE(read.Sees(-1, 0));
    EXPECT_FALSE(read.Sees(0, -1));
    EXPECT_FALSE(read.Sees(0, 9));
}

TEST(LevelVisibility, WithoutRowsEveryClusterSeesEveryOther)
{
    LevelVisibility v;
    v.m_CellClusters = {0, 1, 2};
    v.m_nClusters = 3;
    for (int from = 0; from < 3; ++from)
    {
        for (int to = 0; to < 3; ++to)
            EXPECT_TRUE(v.Sees(from, to)) << from << " " << to;
    }
    EXPECT_FALSE(v.Sees(-1, 0)) << "a cell without a cluster is no cluster's";
    std::ostringstream out;
    WriteLevelVisibility(out, v);
    EXPECT_EQ("\nCLUSTERS 3 3 0\n0 1 2\n", out.str());
}

// The loader keeps the record in the cells; the same level without it loads
// as it always did, and readers that do not ask for the record check it and
// drop it.
TEST(LevelVisibility, TheLoaderKeepsTheRecordAndALevelWithoutItLoadsAsBefore)
{
    std::ostringstream record;
    WriteLevelVisibility(record, NineClusters());
    const TempFile plain(TwoCells()), carrying(TwoCells() + record.str());
    std::vector<Cell> before, after;
    std::ostringstream printedBefore, printedAfter;
    ASSERT_TRUE(LoadLevel(plain.Path(), before, &printedBefore));
    ASSERT_TRUE(LoadLevel(carrying.Path(), after, &printedAfter));
    EXPECT_EQ(printedBefore.str(), printedAfter.str());
    ASSERT_EQ(2u, before.size());
    ASSERT_EQ(2u, after.size());
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(nullptr, before[i].m_pVisibility);
        EXPECT_EQ(before[i].m_Vertices.size(), after[i].m_Vertices.size());
        EXPECT_EQ(before[i].m_Portals.size(), after[i].m_Portals.size());
        ASSERT_NE(nullptr, after[i].m_pVisibility);
        EXPECT_EQ(after[0].m_pVisibility, after[i].m_pVisibility) << "one table for the level";
        EXPECT_EQ(i, after[i].m_nCell);
    }
    EXPECT_EQ(NineClusters().m_Rows, after[0].m_pVisibility->m_Rows);

    LevelModel model;
    LevelVisibility visibility;
    std::string error;
    ASSERT_TRUE(ReadLevelModel(plain.Path(), model, error, &visibility)) << error;
    EXPECT_FALSE(visibility.IsPresent());
    ASSERT_TRUE(ReadLevelModel(carrying.Path(), model, error)) << error;
    EXPECT_EQ(2u, model.size());
}

// Each hostile record is refused in one line that names the file and the
// record, with no crash and memory only for the text there is.
TEST(LevelVisibility, AHostileRecordIsRefusedInOneLine)
{
    const struct
    {
        const char* name;
        std::string record;
        const char* fragment;
    } cases[] = {
        {"more cells than records", "CLUSTERS 3 1 1 0 0 0 01", "it numbers 3 cells where the file has 2 mesh records"},
        {"fewer cells than records", "CLUSTERS 1 1 1 0 01", "it numbers 1 cells where the file has 2"},
        {"cluster out of range", "CLUSTERS 2 2 1 0 2 03 03", "cell 2's cluster 2 is outside -1..1"},
        {"cluster below -1", "CLUSTERS 2 2 1 -2 0 03 03", "cell 1's cluster -2 is outside -1..1"},
        {"short row", "CLUSTERS 2 9 2 0 1 ffff fff", "row 2 has 3 characters where 4 hex digits are wanted"},
        {"long row", "CLUSTERS 2 2 1 0 1 03 0303", "row 2 has 4 characters where 2 hex digits are wanted"},
        {"non-hex", "CLUSTERS 2 2 1 0 1 0g 03", "row 1 has a character that is no hex digit at 2"},
        {"rows cut short", "CLUSTERS 2 2 1 0 1 03", "the file ends before row 2"},
        {"rows too narrow", "CLUSTERS 2 9 1 0 1", "rows of 1 bytes cannot hold 9 clusters (2 bytes wanted)"},
        {"negative count", "CLUSTERS 2 -1 1 0 0", "the cluster count -1 is negative"},
        {"no number", "CLUSTERS two 1 1", "the cell count cannot be read"},
        {"count past 31 bits", "CLUSTERS 2 1 4294967296 0 0", "the row byte count cannot be read"},
        {"huge cell count, little text", "CLUSTERS 2147483647 1 1 0", "it numbers 2147483647 cells"},
        {"huge clusters and rows, little text", "CLUSTERS 2 2147483647 268435456 0 1 00",
         "row 1 has 2 characters where 536870912 hex digits are wanted"},
        {"huge rows, little text", "CLUSTERS 2 1 2147483647 0 0", "the file ends before row 1"},
        {"cells without clusters", "CLUSTERS 2 0 0 0 0", "cell 1's cluster 0 is outside -1..-1"},
        {"cut in the cells", "CLUSTERS 2 1 1 0", "the file ends before the cluster of cell 2"},
        {"a second record", "CLUSTERS 2 1 0 0 0 CLUSTERS 2 1 0 0 0", "a second one follows the first"},
        {"a mesh record after it", "CLUSTERS 2 1 0 0 0\n" + CubeRecord(ALL_FACES, 3.0f, "c"),
         "a mesh record follows it"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string error = RefusedLoad(TwoCells() + c.record);
        EXPECT_NE(std::string::npos, error.find("-bad.mod\", CLUSTERS record: " + std::string(c.fragment))) << error;
    }
}
