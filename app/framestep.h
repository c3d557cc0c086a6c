// The frame step: one frame of the test bed's update, without a window.
//
// The idle callback runs it and then asks for a redraw; the timedemo runs it
// for every recorded frame of a replay. It owns the state a frame changes and
// the things that state lives in: the level, the camera, the dropped spheres,
// the view switches, and the frame trace.
#pragma once

#include <cstdint>
#include <vector>

class Camera;
class Cell;

// The level. Filled once at start-up and never resized afterwards: portals,
// objects and the camera point into it.
extern std::vector<Cell> g_Cells;

extern bool g_bRecording;
extern bool g_bMayaCamera;
extern bool g_bDrawAllCells;
extern int32_t g_nSpheres;

// Action numbers of the shell's controller.
enum Action
{
    ACTION_WALK = 0,
    ACTION_TURN = 1,
    ACTION_CLIMB = 2,
    ACTION_OVERVIEW = 3,
    ACTION_ALL_CELLS = 4,
    ACTION_SPHERE = 5,
    ACTION_P = 6, // bound; nothing reads it
};

// The camera the shell draws from: the first entry of the camera list, or
// null before there is one.
Camera* GetMainCamera();
// The first-person camera at the start point of the first cell of g_Cells,
// which must not be empty.
Camera* CreateCamera();
// Deletes every object except the cameras from every cell; no spheres are
// left.
void DeleteAllObjects();

// What the visibility pass of one frame cost.
struct FrameCost
{
    int64_t m_nPassNs = 0; // UpdateAllCameras, nanoseconds of the cycle clock
    uint64_t m_nPortalsClassified = 0;
    uint64_t m_nPlaneDistances = 0;
};

// One frame: the frame time (from the timer while recording), the playback
// manager's frame, the controller's actions (turn, climb, walk, the view
// switches, a sphere), UpdateAllCameras, the trace line, and the end of the
// controllers' frame. Draws nothing. With cost, also measures the pass.
void FrameStep(FrameCost* cost = nullptr);

// Frame trace for tests: when the environment names a file in QUORLIN_TRACE,
// every frame appends one line with the input source, the frame number, the
// frame time, the camera's position and yaw and the number of spheres, so a
// replay can be compared with its recording.
void OpenFrameTrace();
