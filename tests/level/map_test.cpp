// quorlin-level map: the plan shows every cell and portal, and with a camera
// exactly the cells the test bed's own pass enters, in the order entered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/framestep.h"
#include "leveltest.h"
#include "objects/camera.h"
#include "support/levels.h"
#include "tools/level/import.h"
#include "tools/level/map.h"
#include "world/cell.h"
#include "world/levelbuild.h"
#include "world/levelfile.h"

namespace
{
    const std::string kShipped = testlevel::kShippedFile;

    // The cells the plan shades (as indices into the cell list: the plan
    // numbers them from 1), in the order it says they were entered.
    std::vector<size_t> ShadedCells(const std::string& svg)
    {
        const std::string head = "<polygon data-cell=\"", entered = "\" class=\"entered\" data-order=\"";
        std::map<size_t, size_t> byOrder;
        for (size_t at = svg.find(head); at != std::string::npos; at = svg.find(head, at + 1))
        {
            size_t end = 0;
            const size_t cell = std::stoul(svg.substr(at + head.size()), &end);
            const size_t rest = at + head.size() + end;
            if (svg.compare(rest, entered.size(), entered) == 0)
                byOrder[std::stoul(svg.substr(rest + entered.size()))] = cell - 1;
        }
        std::vector<size_t> cells;
        for (const auto& entry : byOrder)
            cells.push_back(entry.second);
        return cells;
    }

    size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // The hand-written scene, imported; without its last object (the hall)
    // when `withoutHall`, which leaves the corridor's north end unlinked.
    std::string SceneLevel(bool withoutHall)
    {
        std::ifstream in(leveltest::FixturePath("three_rooms.obj"));
        std::vector<MeshRecord> records;
        ImportReport report;
        std::string error;
        EXPECT_TRUE(ImportObj(in, records, report, error)) << error;
        if (withoutHall)
            records.pop_back();
        std::ostringstream text;
        WriteImportedLevel(text, records);
        return leveltest::WriteScratch(withoutHall ? "two_rooms.mod" : "three_rooms.mod", text.str());
    }

    leveltest::Run Map(const std::string& level, const std::string& out, const std::vector<std::string>& camera = {})
    {
        std::vector<std::string> args = {"map", level, "--out", out};
        args.insert(args.end(), camera.begin(), camera.end());
        return leveltest::RunCommand(RunMap, args);
    }
}

// The acceptance case: the shipped level from the start point, against the
// program itself (its level build into g_Cells, its CreateCamera, its frame's
// UpdateAllCameras).
TEST(Map, ShadesExactlyTheCellsTheProgramsPassEntersFromTheStart)
{
    const std::string svgPath = leveltest::ScratchPath("start.svg");
    const leveltest::Run run = Map(kShipped, svgPath, {"--camera", "-5", "3", "5", "0"});
    ASSERT_EQ(run.m_nStatus, 0) << run.m_Err;
    EXPECT_TRUE(run.m_Out.empty()) << "the level build's lines stay off standard output";
    const std::string svg = leveltest::ReadFile(svgPath);
    std::remove(svgPath.c_str());

    ASSERT_TRUE(testlevel::LoadShipped(g_Cells));
    Camera* camera = CreateCamera();
    UpdateAllCameras();
    std::vector<size_t> entered;
    for (const Cell* cell : camera->m_VisitedCells)
        entered.push_back(size_t(cell - g_Cells.data()));
    const size_t viewPoints = g_PortalViewPoints.size();
    UnlistObject(g_Cells[0], camera);
    delete camera;
    g_Cells.clear();

    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered, (std::vector<size_t>{0, 1, 2, 3, 4})) << "the sight line north through four doorways";
    EXPECT_EQ(ShadedCells(svg), entered);
    EXPECT_EQ(Count(svg, "class=\"view-point\""), viewPoints);
    EXPECT_EQ(Count(svg, "class=\"view-edge\""), 2u);
    EXPECT_EQ(Count(svg, "class=\"eye\""), 1u);
}

TEST(Map, PassFromOtherPlacesFollowsTheDoorsTheCameraFaces)
{
    const std::string level = SceneLevel(false);
    const struct
    {
        std::vector<std::string> m_Camera;
        std::vector<size_t> m_Entered;
    } cases[] = {
        {{"--camera", "4", "2", "6", "0"}, {0, 1, 2}},     // in the room, facing the door north
        {{"--camera", "4", "2", "6", "180"}, {0}},         // facing the room's south wall
        {{"--camera", "4", "2", "-10", "180"}, {2, 1, 0}}, // in the hall, facing back south
        {{"--camera", "4", "2", "-3", "90"}, {1}},         // in the corridor, facing its west wall
    };
    for (const auto& c : cases)
    {
        const std::string svgPath = leveltest::ScratchPath("scene.svg");
        const leveltest::Run run = Map(level, svgPath, c.m_Camera);
        ASSERT_EQ(run.m_nStatus, 0) << run.m_Err;
        EXPECT_EQ(ShadedCells(leveltest::ReadFile(svgPath)), c.m_Entered) << c.m_Camera[4];
        std::remove(svgPath.c_str());
    }
    std::remove(level.c_str());
}

TEST(Map, PortalsAreGreenWhenLinkedAndRedWhenNot)
{
    const struct
    {
        const char* m_szName;
        std::string m_Level;
        size_t m_nCells, m_nLinked, m_nUnlinked;
    } cases[] = {
        {"shipped", kShipped, 16, 34, 0},
        {"scene", SceneLevel(false), 3, 4, 0},
        {"scene without its hall", SceneLevel(true), 2, 2, 1},
    };
    for (const auto& c : cases)
    {
        const std::string svgPath = leveltest::ScratchPath("plain.svg");
        const leveltest::Run run = Map(c.m_Level, svgPath);
        ASSERT_EQ(run.m_nStatus, 0) << run.m_Err;
        const std::string svg = leveltest::ReadFile(svgPath);
        EXPECT_EQ(Count(svg, "<polygon data-cell="), c.m_nCells) << c.m_szName;
        EXPECT_EQ(Count(svg, "class=\"linked\""), c.m_nLinked) << c.m_szName;
        EXPECT_EQ(Count(svg, "class=\"unlinked\""), c.m_nUnlinked) << c.m_szName;
        EXPECT_EQ(Count(svg, "class=\"unlinked\" data-cell=\"2\""), c.m_nUnlinked) << "the corridor's open end";
        EXPECT_EQ(Count(svg, "stroke=\"#d73027\" points"), c.m_nUnlinked) << c.m_szName << ": drawn red";
        EXPECT_EQ(Count(svg, "class=\"entered\""), 0u) << c.m_szName << ": no camera, no pass";
        EXPECT_EQ(Count(svg, "id=\"camera\""), 0u) << c.m_szName;
        std::remove(svgPath.c_str());
        if (c.m_Level != kShipped)
            std::remove(c.m_Level.c_str());
    }
}

TEST(Map, RefusesWhatGivesNoPlanInOneLine)
{
    const std::string svgPath = leveltest::ScratchPath("refused.svg");
    const std::string broken = leveltest::WriteScratch(
        "broken.mod", "MESH a V 3 N 0 T 0 F 1 P 0 0 0 1 0 0 0 1 0 NL TL FACE 3 M 0 0 0 0 1 0 0 7 0 0\n");
    const struct
    {
        std::vector<std::string> m_Args;
        const char* m_szErr;
    } cases[] = {
        {{"map", kShipped, "--out", svgPath, "--camera", "100", "3", "5", "0"}, "(100, 3, 5) lies in no cell"},
        {{"map", kShipped, "--out", svgPath, "--camera", "-5", "3", "five", "0"}, "--camera takes four numbers"},
        {{"map", kShipped, "--out", svgPath, "--camera", "-5", "3", "5", "nan"}, "--camera takes four numbers"},
        {{"map", kShipped, "--out", svgPath, "--camera", "-5", "3"}, "usage: quorlin-level map"},
        {{"map", kShipped}, "usage: quorlin-level map"},
        {{"map", "--out", svgPath}, "usage: quorlin-level map"},
        {{"map", kShipped, "--out", svgPath, "--zoom"}, "usage: quorlin-level map"},
        {{"map", leveltest::ScratchPath("missing.mod"), "--out", svgPath}, "cannot be opened"},
        {{"map", broken, "--out", svgPath}, "vertex index 7 is outside"},
        {{"map", kShipped, "--out", leveltest::ScratchPath("no/such/folder/plan.svg")}, "cannot be written"},
        {{"map", kShipped, "--out", leveltest::ScratchPath("none/plan.svg")},
         "none/plan.svg cannot be written: No such file or directory"},
        {{"map", leveltest::FixturePath(""), "--out", svgPath}, "fixtures/: is a directory"},
    };
    for (const auto& c : cases)
    {
        const leveltest::Run run = leveltest::RunCommand(RunMap, c.m_Args);
        EXPECT_EQ(run.m_nStatus, 2) << c.m_szErr;
        EXPECT_NE(run.m_Err.find(c.m_szErr), std::string::npos) << run.m_Err;
        EXPECT_TRUE(run.m_Out.empty());
        EXPECT_FALSE(std::ifstream(svgPath).good()) << c.m_szErr << ": no plan written";
    }
    std::remove(broken.c_str());

    const leveltest::Run help = leveltest::RunCommand(RunMap, {"map", "--help"});
    EXPECT_EQ(help.m_nStatus, 0);
    EXPECT_EQ(help.m_Out.rfind("usage: quorlin-level map", 0), 0u);
}

// ImageMagick draws the plan as a person sees it (through rsvg-convert): the
// picture is left in the test folder (level-plan-start.png) to be looked at.
// Both programs are installed by tools/scripts/deps.sh; a machine without
// them fails here rather than passing unseen.
TEST(Map, ThePlanOfTheStartTurnsIntoAPicture)
{
    const char* const convert = "/usr/bin/convert";
    ASSERT_TRUE(std::ifstream(convert).good()) << convert << " is not installed (tools/scripts/deps.sh installs it)";
    const std::string svgPath = std::string(QUORLIN_BINARY_DIR) + "/tests/level-plan-start.svg";
    const std::string pngPath = std::string(QUORLIN_BINARY_DIR) + "/tests/level-plan-start.png";
    std::remove(pngPath.c_str());
    ASSERT_EQ(Map(kShipped, svgPath, {"--camera", "-5", "3", "5", "0"}).m_nStatus, 0);
    const std::string command = std::string(convert) + " '" + svgPath + "' '" + pngPath + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string png = leveltest::ReadFile(pngPath);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // A drawn plan, not a blank page: the white ground, grey and shaded
    // cells, green and red portals, the blue view and the smoothed text give
    // it many colours; a picture that failed to draw has one.
    const std::string count = std::string(convert) + " '" + pngPath + "' -format '%k' info:";
    std::FILE* pipe = popen(count.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << count;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ASSERT_EQ(pclose(pipe), 0) << count;
    ASSERT_TRUE(read) << count;
    EXPECT_GT(std::atoi(line), 20) << "colours in " << pngPath;
}
