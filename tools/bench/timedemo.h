// Timedemo: a recorded replay run through the program's own frame step
// without a window, with what each frame's visibility pass cost.
//
//   quorlin-bench timedemo REPLAY [LEVEL] [--start X Y Z [YAW]] [--pass designed|exact|pvs] [--json]
//                          [--frames FILE.csv]
//
// The level (by default "TestLevel.mod" in the working folder) is built and
// the camera set up and placed as the program does at start-up with the
// start the recording was made from: --start when given, or else the one
// the test bed wrote beside the recording (REPLAY.start, see app/start.h);
// without either, as the program does without --start (the usual start
// point, or the first cell's centre when the first cell does not hold it).
// One line on standard error says which start it is. The replay then starts
// as after the program's first right click, and every recorded frame goes
// through FrameStep: recorded frame times and actions, spheres dropped by L,
// the pass. The camera ends where the live program's replay of the same file
// ends, to the bit, whichever pass it runs: the pass only looks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "libmath/vector.h"
#include "world/portal.h"

struct TimedemoFrame
{
    float m_fFrameTime = 0.0f;
    size_t m_nCells = 0;   // cells the pass entered
    size_t m_nObjects = 0; // objects it found visible
    uint64_t m_nPortals = 0;
    uint64_t m_nPlaneDistances = 0;
    int64_t m_nPassNs = 0;
};

struct TimedemoResult
{
    std::vector<TimedemoFrame> m_Frames;
    XVector m_vStartPosition; // where the camera stood when the replay began
    float m_fStartYaw = 0.0f;
    XVector m_vFinalPosition;
    float m_fFinalYaw = 0.0f;
    size_t m_nFinalCell = 0;                          // index in the level's record order (the reports count from 1)
    VisibilityPass m_Pass = VisibilityPass::Designed; // the pass the camera ran
    // The level cannot serve the pass asked for (pvs without the map's own
    // visibility): a fault of the command line, not of the files.
    bool m_bPassRefused = false;
};

// Replays every recorded frame of replayFile on levelFile. False when the
// level cannot be built or cannot serve the pass (m_bPassRefused), the start
// lies in no cell or the replay cannot start: the level reader, the pass and
// the
// playback manager have then said why in one line on standard error. Leaves no level, camera, controller or open file
// behind.
// start gives the test bed's --start (m_bStart and its numbers), or none.
bool RunTimedemo(const char* replayFile, const char* levelFile, TimedemoResult& result,
                 VisibilityPass pass = VisibilityPass::Designed, const ShellOptions& start = ShellOptions());

// The reports name the pass that ran only when namePass is set (the command
// line chose one), so that a run without --pass writes what it always did.
void WriteTimedemoTable(FILE* out, const char* replayFile, const char* levelFile, const TimedemoResult& result,
                        bool namePass = false);
void WriteTimedemoJson(FILE* out, const TimedemoResult& result, bool namePass = false);
// One row per frame after a header row.
bool WriteTimedemoFrames(const char* csvFile, const TimedemoResult& result, std::string& error);

// The subcommand: arguments after "timedemo". Returns the exit status.
int RunTimedemoCommand(int argc, char** argv);
