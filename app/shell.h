// The application shell: the state and the callbacks of the test bed.
//
// The GLUT callbacks in main.cpp are one-line forwards to the functions here,
// so tests can run a frame, a mouse drag or a right click without a window.
#pragma once

#include "world/portal.h"

#include <cstdint>
#include <string>

struct ShellOptions;

// The level, the camera, the view switches and the sphere count live with the
// frame step (framestep.h), which the idle callback runs.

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
extern const char* const g_szLevelFile;  // "TestLevel.mod", unless the command line names a level
extern const char* const g_szReplayFile; // "poo.rpy"

// What the command line asked for; main fills it before InitApplication.
extern ShellOptions g_Options;

// Start-up work after the window exists: input, level, camera, renderer
// state, controller bindings and the recording. Returns false after printing
// one line on standard error when the level cannot be built, the start point
// given lies in no cell, or the replay file cannot be created; the caller
// then ends the process with status g_nRefusedStatus: 1, or 2 when the pass
// cannot run on the level (--pass pvs on a level without the map's own
// visibility: the command line asked for what the level cannot give). When
// the camera cannot start at the usual start point, one line on standard
// error says where it starts. Beside the recording it writes the start it
// was made from (start.h).
bool InitApplication();
extern int g_nRefusedStatus;
// SIGTERM, SIGINT and SIGHUP end the program at the next frame: the
// recording keeps every frame recorded, each whole, and the process then
// ends by that signal. A signal ignored when the program started stays
// ignored. Called once the recording has begun; before that the signals end
// the program at once.
void CatchEndSignals();
// Frees what start-up and the run made: the recording or replay and its
// controller, the controller factory, the spheres, the camera, the level and
// the renderer. The program calls it as it ends, so that a leak check of a
// whole run reports only real leaks.
void ShutDownApplication();
void BindActions();
void DrawAllCells();
void PrintKeyHelp();

// The head-up line: frames per second from the frame time (a time of
// 0.00001 s or less counts as 0.01 s) and the number of spheres.
std::string FormatHeadUpText(float frameTime, int32_t spheres);
// The line drawn: the head-up text, followed by the pass's name when the
// camera runs another pass than the designed one.
std::string FormatHeadUpLine(float frameTime, int32_t spheres, VisibilityPass pass);

// GLUT callbacks.
void Display();
void Reshape(int32_t width, int32_t height);
// The frame step, then a redraw; first the end, when a signal asked for it.
void Idle();
void Mouse(int32_t button, int32_t state, int32_t x, int32_t y);
void Motion(int32_t x, int32_t y);
