// FrameTimer: seconds since start-up and the time between frames.
//
// One timer per process, updated first in every idle callback. Times are
// 32-bit floats of seconds since Init, so the smallest step the timer can
// express grows with running time; Update waits for the float time to move so
// that a frame's delta is never zero.
#pragma once

namespace FrameTimer
{
    // Calibrates the counter, takes the start count and puts the delta back
    // to its value before the first Update.
    void Init();

    // Advances the clock: the delta becomes the time since the last Update.
    void Update();

    // Seconds between the last two Updates; 0.0001 before the first one.
    float GetDelta();

    // Seconds since Init.
    float GetTime();
}
