// A level file's record names and the file's own name reach the reader's
// messages cut to a bounded length: a record named with a megabyte of text
// gives a one-line message of a few hundred bytes.
#include <gtest/gtest.h>

#include "levelfixtures.h"
#include "libutil/quote.h"
#include "tempfiles.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"

using namespace levelfixtures;
using testkit::TempFile;

TEST(LevelFileNames, LongRecordNameIsCutInTheMessage)
{
    const std::string name(1 << 20, 'n');
    std::string text = CubeRecord(ALL_FACES, 0.0f, name);
    text.replace(text.find("VERTICES 8"), 10, "VERTICES x");
    const TempFile file(text);
    LevelModel model;
    std::string error;
    ASSERT_FALSE(ReadLevelModel(file.Path(), model, error));
    EXPECT_EQ(error, std::string("Level file \"") + file.Path() + "\", mesh record 1 \"" + QuoteText(name) +
                         "\": the vertex count cannot be read");
    EXPECT_LT(error.size(), 1000u);
}

TEST(LevelFileNames, LongFileNameIsCutInTheMessage)
{
    const std::string path = "/nonexistent/" + std::string(3000, 'd') + ".mod";
    LevelModel model;
    std::string error;
    ASSERT_FALSE(ReadLevelModel(path.c_str(), model, error));
    EXPECT_EQ(error.rfind("Level file \"" + QuoteText(path) + "\" cannot be opened", 0), 0u) << error;
    EXPECT_LT(error.size(), 1000u);
}

TEST(LevelFileNames, LongRecordNameIsCutInTheLevelBuildsMessage)
{
    // A record that reads whole but whose opening the build cannot use: the
    // message comes from the level build, not the reader.
    const std::string name(1 << 20, 'n');
    const TempFile file("MESH " + name +
                        " VERTICES 4 NORMALS 0 TEXCOORDS 0 FACES 2 POSITIONS 0 0 0  1 0 0  1 1 0  0 1 0 "
                        "NORMALLIST TEXCOORDLIST FACE 4 MATERIAL 0 0 0 0 1 0 0 2 0 0 3 0 0 FACE 3 MATERIAL 0 0 0 0 1 "
                        "0 0 2 0 0");
    std::vector<Cell> cells;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadLevel(file.Path(), cells));
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string("Level file \"") + file.Path() + "\", mesh record 1 \"" + QuoteText(name) +
                  "\": opening 1: its rim has only 2 edge(s); the faces around it do not close\n",
              error);
    EXPECT_LT(error.size(), 1000u);
}
