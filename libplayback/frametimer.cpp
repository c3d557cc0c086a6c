// Frame timer over the counter layer. Without a usable frequency the raw
// counter is taken as milliseconds counted from 0.
#include "libplayback/frametimer.h"

#include "libplayback/counter.h"

#include <cstdint>

namespace
{
    const float DELTA_BEFORE_FIRST_UPDATE = 0.0001f;

    float s_fSecondsPerTick = 0.001f;
    int64_t s_nStartCount = 0;
    float s_fCurrentTime = 0.0f;
    float s_fLastTime = 0.0f;
    float s_fDelta = DELTA_BEFORE_FIRST_UPDATE;
}

namespace FrameTimer
{
    void Init()
    {
        s_fSecondsPerTick = 0.001f;
        s_nStartCount = 0;
        s_fCurrentTime = 0.0f;
        s_fLastTime = 0.0f;
        s_fDelta = DELTA_BEFORE_FIRST_UPDATE;

        int64_t nFrequency = 0;
        if (!Counter::QueryFrequency(nFrequency) || nFrequency <= 0)
            return;
        s_fSecondsPerTick = float(1.0 / double(nFrequency));
        s_nStartCount = Counter::Read();
    }

    void Update()
    {
        // Spin until the float time moves: frames faster than its resolution
        // would otherwise get a zero delta.
        do
        {
            s_fCurrentTime = GetTime();
        } while (s_fCurrentTime == s_fLastTime);

        s_fDelta = s_fCurrentTime - s_fLastTime;
        s_fLastTime = s_fCurrentTime;
    }

    float GetDelta() { return s_fDelta; }

    float GetTime()
    {
        const int64_t nTicks = Counter::Read() - s_nStartCount;
        return float(double(nTicks) * double(s_fSecondsPerTick));
    }
}
