// The application shell: the state and the callbacks of the test bed.
//
// The GLUT callbacks in main.cpp are one-line forwards to the functions here,
// so tests can run a frame, a mouse drag or a right click without a window.
#pragma once

#include "world/cell.h"
#include "world/portal.h"

#include <cstdint>
#include <string>
#include <vector>

class Camera;

// The level. Filled once by InitApplication and never resized afterwards:
// portals, objects and the camera point into it.
extern std::vector<Cell> g_Cells;

extern bool g_bRecording;
extern bool g_bMayaCamera;
extern bool g_bDrawAllCells;
extern int32_t g_nSpheres;
// The visibility pass the camera runs, chosen on the command line before
// InitApplication; the designed pass unless told.
extern VisibilityPass g_VisibilityPass;

// The overview ("maya") view, steered with the mouse.
extern float g_fZoom;
extern float g_fRotX, g_fRotY;
extern float g_fPanX, g_fPanY;
extern int32_t g_nMouseX, g_nMouseY;
extern bool g_bLeftButton, g_bMiddleButton;

// File names the shell reads and writes, in the working directory.
extern const char* const g_szLevelFile;  // "TestLevel.mod"
extern const char* const g_szReplayFile; // "poo.rpy"

// Start-up work after the window exists: input, level, camera, renderer
// state, controller bindings and the recording. Returns false after printing
// one line on standard error when the level cannot be built or the replay
// file cannot be created; the caller then ends the process with status 1.
bool InitApplication();
void BindActions();
Camera* CreateCamera();
void DrawAllCells();
void DeleteAllObjects();
void PrintKeyHelp();

// The camera the shell draws from: the first entry of the camera list.
Camera* GetMainCamera();

// The head-up line: frames per second from the frame time (a time of
// 0.00001 s or less counts as 0.01 s) and the number of spheres.
std::string FormatHeadUpText(float frameTime, int32_t spheres);
// The line drawn: the head-up text, followed by the pass's name when the
// camera runs another pass than the designed one.
std::string FormatHeadUpLine(float frameTime, int32_t spheres, VisibilityPass pass);

// GLUT callbacks.
void Display();
void Reshape(int32_t width, int32_t height);
void Idle();
void Mouse(int32_t button, int32_t state, int32_t x, int32_t y);
void Motion(int32_t x, int32_t y);

// Frame trace for tests: when the environment names a file in QUORLIN_TRACE,
// every idle frame appends one line with the input source, the frame time and
// the camera's position and yaw, so a replay can be compared with its recording.
void OpenFrameTrace();
