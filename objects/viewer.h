// The viewer: how the test bed sets up its first-person camera, where the
// camera starts, how fast the controls move it and where the light stands.
//
// The program, its tools and the tests all take these from here, so that a
// tool's camera sees and settles exactly as the program's does.
#pragma once

#include "libmath/vector.h"

class Camera;

namespace Viewer
{
    const float kFieldOfView = 45.0f; // degrees
    const float kNear = 0.05f;
    const float kFar = 50.0f;
    // Settling holds the camera this far off the walls, at least: any nearer
    // and the near plane would cut into the wall.
    const float kRadius = 0.05f;

    // The start point, in the first cell of the level, facing north (-z).
    const float kStartX = -5.0f, kStartY = 3.0f, kStartZ = 5.0f;
    const float kStartYaw = 0.0f;
    inline XVector StartPoint() { return XVector(kStartX, kStartY, kStartZ, 1.0f); }

    // Full-axis speeds: units per second walking and climbing, degrees per
    // second turning.
    const float kWalkSpeed = 10.0f;
    const float kTurnSpeed = 100.0f;
    const float kClimbSpeed = 2.0f;

    // Light 0, given after the view so that it stays fixed in the level.
    const float kLightPosition[4] = {5.0f, 2.0f, 5.0f, 1.0f};

    // The window, square, in pixels; the camera's aspect ratio follows it.
    const int kWindowSize = 600;

    // The projection, the radius and the whole window as the viewport.
    void SetUp(Camera& camera);
}
