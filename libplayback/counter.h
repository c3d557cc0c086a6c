// The monotonic tick counter under the frame timer.
//
// The timer needs two things from the platform: how many ticks make a second
// and the current tick count. Both come through a CounterSource so that tests
// can put a scripted counter in place of the system clock.
#pragma once

#include <cstdint>

struct CounterSource
{
    // False when the platform has no usable counter frequency.
    bool (*pfnFrequency)(int64_t* pnTicksPerSecond);
    int64_t (*pfnRead)();
};

namespace Counter
{
    // Ticks per second; false if the query fails or the frequency is unknown.
    bool QueryFrequency(int64_t& nTicksPerSecond);
    int64_t Read();

    // Replaces the counter; null puts the system's monotonic clock back.
    void SetSource(const CounterSource* pSource);
}
