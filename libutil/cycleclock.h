// CycleClock: a cheap clock for timing short stretches of work, such as one
// visibility pass of a frame.
//
// Reading the system's monotonic clock costs about 25 ns on a virtual
// machine, a tenth of a small pass; the processor's time-stamp counter costs
// less than half of that. Where there is no such counter, the monotonic clock
// is read instead and a tick is a nanosecond.
#pragma once

#include <cstdint>

namespace CycleClock
{
    // The current count of ticks. Only differences mean anything.
    uint64_t Now();
    // Nanoseconds in a count of ticks. The first call measures the ticks'
    // rate against the monotonic clock for about 10 ms, so make it outside
    // the stretch being timed.
    int64_t ToNs(uint64_t ticks);
}
