// Where the camera starts: the usual start point when the first cell holds
// it, else that cell's centre at eye height (lower in a low cell) with a
// note; a given start point in the cell that holds it, or a refusal.
#include "app/start.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/options.h"
#include "libmath/eulerangles.h"
#include "world/cell.h"
#include "points.h"
#include "tempfiles.h"
#include "world/levelbuild.h"

using namespace testkit;

namespace
{
    // A box cell with its faces wound counter-clockwise seen from inside; the
    // wall at x = x1 is left open when openEast, the wall at x = x0 when
    // openWest.
    std::string Box(const std::string& name, float x0, float x1, float y0, float y1, float z0, float z1, bool openWest,
                    bool openEast)
    {
        const float corners[8][3] = {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0},
                                     {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
        std::vector<std::string> faces = {"0 1 2 3", "4 5 6 7", "0 3 5 4", "1 7 6 2"};
        if (!openWest)
            faces.push_back("0 4 7 1");
        if (!openEast)
            faces.push_back("3 2 6 5");
        std::string text =
            "MESH " + name + " VERTICES 8 NORMALS 0 TEXCOORDS 0 FACES " + std::to_string(faces.size()) + " POSITIONS\n";
        for (const auto& c : corners)
            text += std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
        text += "NORMALLIST TEXCOORDLIST\n";
        for (const std::string& face : faces)
        {
            text += "FACE 4 MATERIAL 0 ";
            for (char c : face)
                text += c == ' ' ? std::string("  ") : std::string(1, c) + " 0 0";
            text += "\n";
        }
        return text;
    }

    std::vector<Cell> Load(const std::string& text)
    {
        const std::string path = testing::TempDir() + "quorlin_start_" + std::to_string(getpid()) + ".mod";
        std::ofstream(path) << text;
        std::vector<Cell> cells;
        EXPECT_TRUE(LoadLevel(path.c_str(), cells));
        std::remove(path.c_str());
        return cells;
    }

    ShellOptions StartAt(float x, float y, float z, float yaw)
    {
        ShellOptions options;
        options.m_bStart = true;
        options.m_fStartX = x;
        options.m_fStartY = y;
        options.m_fStartZ = z;
        options.m_fStartYaw = yaw;
        return options;
    }
}

TEST(Start, TheUsualPointWhenTheFirstCellHoldsIt)
{
    std::vector<Cell> cells =
        Load(Box("west", -10, 0, 0, 6, 0, 10, false, true) + Box("east", 0, 10, 0, 6, 0, 10, true, false));
    StartPlace place;
    std::string note, error;
    ASSERT_TRUE(ChooseStart(cells, ShellOptions(), place, note, error));
    EXPECT_EQ("", note);
    EXPECT_EQ(0u, place.m_nCell);
    EXPECT_PRED_FORMAT2(SamePoint, place.m_vPosition, P(-5, 3, 5));
    EXPECT_EQ(0.0f, place.m_fYaw);
}

TEST(Start, OtherwiseTheFirstCellsCentreAtEyeHeightWithANote)
{
    // Far from the origin, the floor at y = 2: the centre of the first box's
    // corners is (105, 5, 25), its floor 2 below that line.
    std::vector<Cell> cells =
        Load(Box("west", 100, 110, 2, 10, 20, 30, false, true) + Box("east", 110, 120, 2, 10, 20, 30, true, false));
    StartPlace place;
    std::string note, error;
    ASSERT_TRUE(ChooseStart(cells, ShellOptions(), place, note, error));
    EXPECT_EQ(0u, place.m_nCell);
    EXPECT_PRED_FORMAT3(NearPoint, place.m_vPosition, P(105, 5, 25), 1e-5f);
    EXPECT_EQ("The first cell does not hold the start point (-5, 3, 5): starting at its centre (105, 5, 25)", note);
    EXPECT_TRUE(CellHolds(cells[0], place.m_vPosition));

    // A room 2 high has no room for the eye at 3: half way up instead.
    cells = Load(Box("low", 100, 110, 0, 2, 20, 30, false, false));
    ASSERT_TRUE(ChooseStart(cells, ShellOptions(), place, note, error));
    EXPECT_FLOAT_EQ(1.0f, place.m_vPosition.y);
}

TEST(Start, AGivenPointStartsInTheCellThatHoldsIt)
{
    std::vector<Cell> cells =
        Load(Box("west", -10, 0, 0, 6, 0, 10, false, true) + Box("east", 0, 10, 0, 6, 0, 10, true, false));
    StartPlace place;
    std::string note, error;
    ASSERT_TRUE(ChooseStart(cells, StartAt(7, 1.5f, 2, 90), place, note, error));
    EXPECT_EQ("", note);
    EXPECT_EQ(1u, place.m_nCell);
    EXPECT_PRED_FORMAT2(SamePoint, place.m_vPosition, P(7, 1.5f, 2));
    EXPECT_EQ(90.0f, place.m_fYaw);

    EXPECT_FALSE(ChooseStart(cells, StartAt(7, 7, 2, 0), place, note, error));
    EXPECT_EQ("The start point (7, 7, 2) lies in no cell of the level", error);
}

TEST(Start, AYawOf90FacesWest)
{
    XEulerAngles angles(XYZ);
    angles.Y() = 90.0f;
    const XVector forward = angles.AsMatrix() * XVector(0.0f, 0.0f, -1.0f, 1.0f);
    EXPECT_NEAR(-1.0f, forward.x, 1e-6f);
    EXPECT_NEAR(0.0f, forward.z, 1e-6f);
}

TEST(Start, AGivenPointTooNearAWallMovesOutToTheCamerasRadius)
{
    // A camera nearer a wall than its radius would be held there for good.
    std::vector<Cell> cells =
        Load(Box("west", -10, 0, 0, 6, 0, 10, false, true) + Box("east", 0, 10, 0, 6, 0, 10, true, false));
    const struct
    {
        const char* m_szCase;
        ShellOptions m_Options;
        XVector m_vStart;
        const char* m_szNote;
    } cases[] = {
        {"0.01 from the west wall", StartAt(-9.99f, 3, 2, 0), P(-9.95f, 3, 2),
         "The start point (-9.99, 3, 2) lies closer than the camera's radius (0.05) to a wall of its cell: starting at "
         "(-9.95, 3, 2)"},
        {"on the floor", StartAt(-5, 0, 5, 0), P(-5, 0.05f, 5), nullptr},
        {"in a corner of floor and wall", StartAt(-10, 0, 0, 0), P(-9.95f, 0.05f, 0.05f), nullptr},
        {"clear of every wall", StartAt(-5, 3, 5, 0), P(-5, 3, 5), ""},
        {"beside an opening, which holds nothing back", StartAt(-0.01f, 3, 5, 0), P(-0.01f, 3, 5), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCase);
        StartPlace place;
        std::string note, error;
        ASSERT_TRUE(ChooseStart(cells, c.m_Options, place, note, error)) << error;
        EXPECT_PRED_FORMAT3(NearPoint, place.m_vPosition, c.m_vStart, 1e-5f);
        if (c.m_szNote)
            EXPECT_EQ(c.m_szNote, note);
        else
            EXPECT_NE(std::string::npos, note.find("closer than the camera's radius")) << note;
        EXPECT_TRUE(CellHolds(cells[place.m_nCell], place.m_vPosition));
    }
}

TEST(Start, OpeningsWithoutATwinAreCountedForOneLine)
{
    // Two boxes open towards each other but a gap apart: neither opening
    // has a twin. Side by side they link, and nothing is said.
    const struct
    {
        const char* m_szName;
        std::string m_Level;
        size_t m_nUnlinked;
        const char* m_szNote;
    } cases[] = {
        {"linked", Box("west", -10, 0, 0, 6, 0, 10, false, true) + Box("east", 0, 10, 0, 6, 0, 10, true, false), 0, ""},
        {"a gap apart", Box("west", -10, 0, 0, 6, 0, 10, false, true) + Box("east", 1, 10, 0, 6, 0, 10, true, false), 2,
         "Level file \"gap.mod\": 2 openings have no twin and lead nowhere; quorlin-level check gap.mod says why"},
        {"open to nothing", Box("west", -10, 0, 0, 6, 0, 10, false, true), 1,
         "Level file \"gap.mod\": 1 opening has no twin and leads nowhere; quorlin-level check gap.mod says why"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        const std::vector<Cell> cells = Load(c.m_Level);
        EXPECT_EQ(c.m_nUnlinked, CountUnlinkedOpenings(cells));
        EXPECT_EQ(c.m_szNote, UnlinkedOpeningsNote("gap.mod", CountUnlinkedOpenings(cells)));
    }
}

// The start a recording was made from goes beside it and comes back exact to
// the bit, as "none" when no --start was given. The file is outside input:
// anything but its one line is refused, a missing file is told apart.
TEST(Start, TheRecordingsStartFileComesBackExactAndRefusesAnythingElse)
{
    TempFolder folder;
    const std::string replay = folder.File("poo.rpy");
    ShellOptions given;
    given.m_bStart = true;
    given.m_fStartX = 11.5f;
    given.m_fStartY = 0.1f;
    given.m_fStartZ = -1e-7f;
    given.m_fStartYaw = 359.99f;
    std::string error;
    ShellOptions read;
    EXPECT_EQ(START_FILE_MISSING, ReadStartFile(replay, read, error));
    ASSERT_TRUE(WriteStartFile(replay, given, error)) << error;
    ASSERT_EQ(START_FILE_READ, ReadStartFile(replay, read, error)) << error;
    EXPECT_TRUE(read.m_bStart);
    EXPECT_EQ(given.m_fStartX, read.m_fStartX);
    EXPECT_EQ(given.m_fStartY, read.m_fStartY);
    EXPECT_EQ(given.m_fStartZ, read.m_fStartZ);
    EXPECT_EQ(given.m_fStartYaw, read.m_fStartYaw);
    ASSERT_TRUE(WriteStartFile(replay, ShellOptions(), error)) << error;
    ASSERT_EQ(START_FILE_READ, ReadStartFile(replay, read, error)) << error;
    EXPECT_FALSE(read.m_bStart);

    const std::string kBad[] = {
        "",
        "none",
        "--start 1 2 3 4",
        "--start 1 2 3\n",
        "--start 1 2 3 4 5\n",
        "--start 1 2 nan 4\n",
        "--begin 1 2 3 4\n",
        "--start 1 2 3 4\n--start 1 2 3 4\n",
        std::string("--start 1 2\0 3 4\n", 18),
        std::string(300, '1') + "\n",
    };
    for (const std::string& text : kBad)
    {
        std::ofstream(StartFileName(replay), std::ios::binary) << text;
        ShellOptions kept = given;
        EXPECT_EQ(START_FILE_BAD, ReadStartFile(replay, kept, error)) << text;
        EXPECT_EQ(error, StartFileName(replay) + " holds neither one line --start X Y Z YAW nor none") << text;
        EXPECT_EQ(given.m_fStartX, kept.m_fStartX) << text;
    }
}
