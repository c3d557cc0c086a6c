// The timedemo: a replay recorded by the real program (walk.rpy: walking,
// turning, climbing down, two spheres, through the first doorway) replayed
// through the frame step must end where the live program's replay ended, to
// the bit (walk.final is the program's frame trace line for the last recorded
// frame), whichever pass it runs, and give the same figures every run but for
// the times.
#include "capture.h"
#include "timedemo.h"

#include "app/framestep.h"
#include "libplayback/gamecontroller.h"
#include "objects/camera.h"
#include "tempfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

namespace
{
    const char* const kReplay = QUORLIN_SOURCE_DIR "/tests/bench/walk.rpy";
    const char* const kFinal = QUORLIN_SOURCE_DIR "/tests/bench/walk.final";
    const char* const kLevel = QUORLIN_SOURCE_DIR "/levels/TestLevel.mod";

    // The live trace's line: source, frame, frame time, x, y, z, yaw, spheres.
    struct TraceLine
    {
        long m_nFrame = -1;
        float m_fX = 0, m_fY = 0, m_fZ = 0, m_fYaw = 0;
        int m_nSpheres = -1;
    };

    TraceLine ReadFinal()
    {
        std::ifstream in(kFinal);
        std::string source, time, x, y, z, yaw;
        TraceLine line;
        in >> source >> line.m_nFrame >> time >> x >> y >> z >> yaw >> line.m_nSpheres;
        // Nine significant digits give back the very float that was printed.
        line.m_fX = std::strtof(x.c_str(), nullptr);
        line.m_fY = std::strtof(y.c_str(), nullptr);
        line.m_fZ = std::strtof(z.c_str(), nullptr);
        line.m_fYaw = std::strtof(yaw.c_str(), nullptr);
        return line;
    }

    std::string Capture(const std::function<void(FILE*)>& write) { return CaptureReport(write); }
}

TEST(Timedemo, EndsWhereTheLiveReplayEnded)
{
    const TraceLine live = ReadFinal();
    ASSERT_GT(live.m_nFrame, 100) << "no trace line in " << kFinal;

    TimedemoResult result;
    testing::internal::CaptureStderr();
    const bool ran = RunTimedemo(kReplay, kLevel, result);
    // The report is the tool's standard output: the replay's notice goes apart.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("Replay finished: no more recorded frames in ") + kReplay + "\n");
    ASSERT_TRUE(ran);
    ASSERT_EQ(result.m_Frames.size(), size_t(live.m_nFrame + 1)) << "every recorded frame, and no more";
    EXPECT_EQ(result.m_vFinalPosition.x, live.m_fX);
    EXPECT_EQ(result.m_vFinalPosition.y, live.m_fY);
    EXPECT_EQ(result.m_vFinalPosition.z, live.m_fZ);
    EXPECT_EQ(result.m_fFinalYaw, live.m_fYaw);
    EXPECT_EQ(result.m_nFinalCell, 1u) << "through the first doorway into the north corridor";

    size_t maxObjects = 0, maxCells = 0;
    for (const TimedemoFrame& frame : result.m_Frames)
    {
        maxObjects = std::max(maxObjects, frame.m_nObjects);
        maxCells = std::max(maxCells, frame.m_nCells);
        EXPECT_GT(frame.m_fFrameTime, 0.0f);
    }
    EXPECT_GE(maxObjects, 1u) << "the dropped spheres are seen";
    EXPECT_GE(maxCells, 4u) << "the pass looks down the sight line";

    // Nothing of the run is left behind.
    EXPECT_TRUE(g_Cells.empty());
    EXPECT_EQ(GetMainCamera(), nullptr);
    EXPECT_EQ(GameControllerFactory::ms_pInstance, nullptr);
    EXPECT_EQ(PointerRegistry<PlaybackBase>::Count(), 0u);
}

TEST(Timedemo, TwoRunsAgreeButForTheTimes)
{
    TimedemoResult first, second;
    ASSERT_TRUE(RunTimedemo(kReplay, kLevel, first));
    ASSERT_TRUE(RunTimedemo(kReplay, kLevel, second));
    ASSERT_EQ(first.m_Frames.size(), second.m_Frames.size());
    uint64_t distances = 0;
    for (size_t i = 0; i < first.m_Frames.size(); ++i)
    {
        const TimedemoFrame& a = first.m_Frames[i];
        const TimedemoFrame& b = second.m_Frames[i];
        ASSERT_EQ(a.m_fFrameTime, b.m_fFrameTime) << "frame " << i;
        ASSERT_EQ(a.m_nCells, b.m_nCells) << "frame " << i;
        ASSERT_EQ(a.m_nObjects, b.m_nObjects) << "frame " << i;
        ASSERT_EQ(a.m_nPortals, b.m_nPortals) << "frame " << i;
        ASSERT_EQ(a.m_nPlaneDistances, b.m_nPlaneDistances) << "frame " << i;
        distances += a.m_nPlaneDistances;
    }
    EXPECT_EQ(first.m_fFinalYaw, second.m_fFinalYaw);
    EXPECT_GT(distances, first.m_Frames.size()) << "the counters count";
}

TEST(Timedemo, AWalkAlongTheFloorOrTheCeilingAtSixtyFramesASecondMoves)
{
    // Recorded through the keyboard controller at 16 ms frames: E (or Q)
    // held for 100 frames, until the camera stops at the floor (the
    // ceiling), then W for 31 frames, half a second. A step of 0.16 held its
    // own length off the floor once stopped the walk dead at (-5, 0.056, 5).
    // Along the floor the camera walks 5 units north; under the ceiling it
    // walks to the hall's north wall, above the doorway.
    const struct
    {
        const char* m_szReplay;
        float m_fY;
        float m_fMostZ;
    } walks[] = {
        {QUORLIN_SOURCE_DIR "/tests/bench/floor_walk.rpy", 0.0559995212f, 0.1f},
        {QUORLIN_SOURCE_DIR "/tests/bench/ceiling_walk.rpy", 5.94400597f, 1.1f},
    };
    for (const auto& walk : walks)
    {
        SCOPED_TRACE(walk.m_szReplay);
        TimedemoResult result;
        testing::internal::CaptureStderr();
        const bool ran = RunTimedemo(walk.m_szReplay, kLevel, result);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ran);
        EXPECT_EQ(result.m_Frames.size(), 132u);
        for (const TimedemoFrame& frame : result.m_Frames)
            ASSERT_EQ(frame.m_fFrameTime, 0.016f);
        EXPECT_EQ(result.m_vFinalPosition.x, -5.0f);
        EXPECT_EQ(result.m_vFinalPosition.y, walk.m_fY);
        EXPECT_LT(result.m_vFinalPosition.z, walk.m_fMostZ) << "from z = 5";
    }
}

TEST(Timedemo, JsonHasExactlyTheListedKeys)
{
    TimedemoResult result;
    ASSERT_TRUE(RunTimedemo(kReplay, kLevel, result));
    const std::string json = Capture([&](FILE* out) { WriteTimedemoJson(out, result); });
    std::vector<std::string> keys;
    const std::regex key("\"([a-z_0-9]+)\":");
    for (std::sregex_iterator it(json.begin(), json.end(), key), end; it != end; ++it)
        keys.push_back((*it)[1]);
    const std::vector<std::string> expected = {"frames",
                                               "cells_per_frame",
                                               "mean",
                                               "max",
                                               "objects_per_frame",
                                               "mean",
                                               "max",
                                               "portals_per_frame",
                                               "plane_evals_per_frame",
                                               "pass_ns",
                                               "min",
                                               "median",
                                               "p99",
                                               "max",
                                               "ns_per_plane_eval",
                                               "final_position",
                                               "final_yaw",
                                               "final_cell"};
    EXPECT_EQ(keys, expected) << json;
    EXPECT_NE(json.find("\"frames\": " + std::to_string(result.m_Frames.size()) + ","), std::string::npos);
    EXPECT_NE(json.find("\"final_position\": [-5.82623911, 2.37439585, 0.385139883]"), std::string::npos) << json;
    // Cells are numbered from 1 wherever a person reads one, as the loader's
    // messages and check count records: the walk ends in the second record.
    EXPECT_NE(json.find("\"final_cell\": 2}"), std::string::npos) << json;
    const std::string table = Capture([&](FILE* out) { WriteTimedemoTable(out, "walk.rpy", "level.mod", result); });
    EXPECT_NE(table.find("yaw 40.3567352  cell 2\n"), std::string::npos) << table;
}

TEST(Timedemo, TheExactPassLooksAlongTheSameWalk)
{
    // The pass only looks: the walk, its frames and where it ends are the
    // designed pass's, and the cells entered show that the other pass ran.
    TimedemoResult designed, exact;
    ASSERT_TRUE(RunTimedemo(kReplay, kLevel, designed));
    ASSERT_TRUE(RunTimedemo(kReplay, kLevel, exact, VisibilityPass::Exact));
    EXPECT_EQ(designed.m_Pass, VisibilityPass::Designed);
    EXPECT_EQ(exact.m_Pass, VisibilityPass::Exact);
    ASSERT_EQ(exact.m_Frames.size(), designed.m_Frames.size());
    size_t differ = 0;
    for (size_t i = 0; i < exact.m_Frames.size(); ++i)
    {
        ASSERT_EQ(exact.m_Frames[i].m_fFrameTime, designed.m_Frames[i].m_fFrameTime) << "frame " << i;
        differ += exact.m_Frames[i].m_nCells != designed.m_Frames[i].m_nCells;
    }
    EXPECT_GT(differ, 0u);
    EXPECT_EQ(exact.m_vFinalPosition.x, designed.m_vFinalPosition.x);
    EXPECT_EQ(exact.m_vFinalPosition.y, designed.m_vFinalPosition.y);
    EXPECT_EQ(exact.m_vFinalPosition.z, designed.m_vFinalPosition.z);
    EXPECT_EQ(exact.m_fFinalYaw, designed.m_fFinalYaw);
    EXPECT_EQ(exact.m_nFinalCell, designed.m_nFinalCell);
}

TEST(Timedemo, TheReportsNameThePassOnlyWhenAsked)
{
    TimedemoResult result;
    ASSERT_TRUE(RunTimedemo(kReplay, kLevel, result, VisibilityPass::Exact));
    const std::string table = Capture([&](FILE* out) { WriteTimedemoTable(out, "walk.rpy", "level.mod", result); });
    const std::string named =
        Capture([&](FILE* out) { WriteTimedemoTable(out, "walk.rpy", "level.mod", result, true); });
    const size_t header = table.find('\n') + 1;
    EXPECT_EQ(named, table.substr(0, header) + "  visibility pass             exact\n" + table.substr(header));
    EXPECT_EQ(table.find("visibility pass"), std::string::npos) << table;

    const std::string json = Capture([&](FILE* out) { WriteTimedemoJson(out, result); });
    const std::string namedJson = Capture([&](FILE* out) { WriteTimedemoJson(out, result, true); });
    EXPECT_EQ(namedJson, "{\"pass\": \"exact\", " + json.substr(1));
    EXPECT_EQ(json.find("\"pass\""), std::string::npos) << json;
}

TEST(Timedemo, TakesThePassFromTheCommandLine)
{
    const char* const refused = "quorlin-bench timedemo: --pass wants designed, exact or pvs\n";
    // The shipped level with a visibility in which every cell is a cluster
    // of its own that sees every other (16 cells: rows of two bytes).
    std::ifstream shipped(kLevel);
    std::stringstream text;
    text << shipped.rdbuf() << "\nCLUSTERS 16 16 2\n0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n";
    for (int row = 0; row < 16; ++row)
        text << "ffff\n";
    const testkit::TempFile carrying(text.str());
    const std::string noStart = std::string("quorlin-bench timedemo: no ") + kReplay +
                                ".start beside the replay: replaying from the test bed's start without --start\n";
    const std::string pvsRefused = noStart + "quorlin-bench timedemo: " + kLevel +
                                   ": --pass pvs needs the map's own visibility, which only a level imported from a "
                                   "BSP map carries\n";
    const struct
    {
        std::vector<const char*> words; // after "timedemo"
        int status;
        const char* out;    // found on standard output
        const char* notOut; // not found there
        const char* err;    // all of standard error when the run fails
    } cases[] = {
        {{kReplay, kLevel, "--pass", "exact"}, 0, "\n  visibility pass             exact\n", "{", ""},
        {{kReplay, kLevel, "--json", "--pass", "designed"}, 0, "{\"pass\": \"designed\", ", "visibility", ""},
        {{kReplay, kLevel}, 0, "\n  frames ", "visibility pass", ""},
        {{kReplay, kLevel, "--json"}, 0, "{\"frames\": ", "\"pass\"", ""},
        {{kReplay, kLevel, "--pass", "fast"}, 2, "", "timedemo", refused},
        {{kReplay, kLevel, "--pass"}, 2, "", "timedemo", refused},
        {{kReplay, kLevel, "--pass", "pvs"}, 2, "", "timedemo", pvsRefused.c_str()},
        {{kReplay, carrying.Path(), "--pass", "pvs"}, 0, "\n  visibility pass             pvs\n", "{", ""},
    };
    const std::string notice = noStart + "Replay finished: no more recorded frames in " + kReplay + "\n";
    for (const auto& c : cases)
    {
        std::vector<char*> argv;
        for (const char* word : c.words)
            argv.push_back(const_cast<char*>(word));
        std::string where;
        for (size_t i = 2; i < c.words.size(); ++i)
            where += std::string(" ") + c.words[i];
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunTimedemoCommand(int(argv.size()), argv.data());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << where;
        EXPECT_NE(out.find(c.out), std::string::npos) << where << ": " << out;
        EXPECT_EQ(out.find(c.notOut), std::string::npos) << where << ": " << out;
        EXPECT_EQ(err, c.status == 0 ? notice : c.err) << where;
    }
}

TEST(Timedemo, FramesFileHasOneRowPerFrame)
{
    TimedemoResult result;
    ASSERT_TRUE(RunTimedemo(kReplay, kLevel, result));
    const testkit::TempFolder folder;
    const std::string path = folder.File("frames.csv");
    std::string error;
    ASSERT_TRUE(WriteTimedemoFrames(path.c_str(), result, error)) << error;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frame,frame_time,cells,objects,portals,plane_evals,pass_ns");
    size_t rows = 0;
    while (std::getline(in, line))
    {
        if (rows == 0)
        {
            EXPECT_EQ(line.rfind("0,", 0), 0u) << line;
        }
        ++rows;
    }
    EXPECT_EQ(rows, result.m_Frames.size());

    EXPECT_FALSE(WriteTimedemoFrames("/nonexistent-folder/frames.csv", result, error));
    EXPECT_NE(error.find("/nonexistent-folder/frames.csv"), std::string::npos) << error;
}

// Outside input that cannot be used is refused, and the run leaves nothing
// set up behind it.
TEST(Timedemo, RefusesALevelOrReplayItCannotUse)
{
    const testkit::TempFile damaged("PLAYBACX and then nothing of use", "poo.rpy");
    const struct
    {
        const char* name;
        std::string replay;
        const char* level;
    } cases[] = {
        {"missing replay", "/nonexistent/poo.rpy", kLevel},
        {"damaged replay", damaged.Path(), kLevel},
        {"missing level", kReplay, "/nonexistent/TestLevel.mod"},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr();
        TimedemoResult result;
        EXPECT_FALSE(RunTimedemo(c.replay.c_str(), c.level, result)) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
        EXPECT_TRUE(result.m_Frames.empty()) << c.name;
        EXPECT_TRUE(g_Cells.empty()) << c.name;
        EXPECT_EQ(GetMainCamera(), nullptr) << c.name;
        EXPECT_EQ(GameControllerFactory::ms_pInstance, nullptr) << c.name;
    }
}

// A recording made with --start is replayed from there: from the start the
// test bed wrote beside it, or from a --start given, which wins over the
// file and is said to differ. Each run says where it starts in one line on
// standard error; a file beside it that is not the test bed's is refused.
TEST(Timedemo, StartsWhereTheRecordingStarted)
{
    const testkit::TempFolder folder;
    const std::string replay = folder.File("poo.rpy");
    {
        std::ifstream in(kReplay, std::ios::binary);
        std::ofstream(replay, std::ios::binary) << in.rdbuf();
    }
    const std::string file = replay + ".start";
    const std::string from = "--start -5 3 -3 90";
    ShellOptions start;
    start.m_bStart = true;
    start.m_fStartX = -5, start.m_fStartY = 3, start.m_fStartZ = -3, start.m_fStartYaw = 90;
    TimedemoResult usual, given;
    ASSERT_TRUE(RunTimedemo(kReplay, kLevel, usual));
    ASSERT_TRUE(RunTimedemo(kReplay, kLevel, given, VisibilityPass::Designed, start));
    ASSERT_NE(usual.m_vFinalPosition.z, given.m_vFinalPosition.z);
    // The JSON object's end: where the camera ended, to the bit.
    const auto ending = [](const std::string& json) {
        return json.substr(std::min(json.size(), json.find("\"final_position\"")));
    };

    const struct
    {
        const char* m_szCase;
        const char* m_szFile; // null: none beside the replay
        bool m_bGiven;        // --start -5 3 -3 90 on the command line
        int m_nStatus;
        std::string m_Said; // the first line on standard error
        const TimedemoResult* m_pEnd;
    } kCases[] = {
        {"no file", nullptr, false, 0,
         "quorlin-bench timedemo: no " + file +
             " beside the replay: replaying from the test bed's start without --start",
         &usual},
        {"the file's start", "--start -5 3 -3 90\n", false, 0,
         "quorlin-bench timedemo: replaying from " + from + ", as " + file + " says", &given},
        {"the file says none", "none\n", false, 0, "quorlin-bench timedemo: replaying from none, as " + file + " says",
         &usual},
        {"given, the file agrees", "--start -5 3 -3 90\n", true, 0, "quorlin-bench timedemo: replaying from " + from,
         &given},
        {"given, the file differs", "none\n", true, 0,
         "quorlin-bench timedemo: " + file + " says the recording was made with none; replaying from " + from +
             " as told",
         &given},
        {"a file not the test bed's", "start here\n", false, 2,
         "quorlin-bench timedemo: " + file + " holds neither one line --start X Y Z YAW nor none", nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_szCase);
        std::remove(file.c_str());
        if (c.m_szFile)
            std::ofstream(file) << c.m_szFile;
        std::vector<std::string> words = {replay, kLevel, "--json"};
        if (c.m_bGiven)
            words.insert(words.end(), {"--start", "-5", "3", "-3", "90"});
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunTimedemoCommand(int(argv.size()), argv.data());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.m_nStatus);
        EXPECT_EQ(err.substr(0, err.find('\n')), c.m_Said);
        if (c.m_pEnd)
            EXPECT_EQ(ending(out), ending(Capture([&](FILE* f) { WriteTimedemoJson(f, *c.m_pEnd); })));
        else
            EXPECT_TRUE(out.empty()) << out;
    }
}
