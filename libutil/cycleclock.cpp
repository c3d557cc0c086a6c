#include "libutil/cycleclock.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define QUORLIN_HAS_TSC 1
#else
#define QUORLIN_HAS_TSC 0
#endif

namespace
{
    int64_t MonotonicNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The counter runs at a constant rate on every processor made since
    // about 2008, whatever the core's clock does; its rate is measured
    // rather than read from the system.
    double MeasureNsPerTick()
    {
#if QUORLIN_HAS_TSC
        const int64_t startNs = MonotonicNs();
        const uint64_t startTicks = __rdtsc();
        int64_t nowNs = startNs;
        while (nowNs - startNs < 10000000)
            nowNs = MonotonicNs();
        const uint64_t ticks = __rdtsc() - startTicks;
        return ticks > 0 ? double(nowNs - startNs) / double(ticks) : 1.0;
#else
        return 1.0;
#endif
    }
}

uint64_t CycleClock::Now()
{
#if QUORLIN_HAS_TSC
    return __rdtsc();
#else
    return uint64_t(MonotonicNs());
#endif
}

int64_t CycleClock::ToNs(uint64_t ticks)
{
    static const double nsPerTick = MeasureNsPerTick();
    return int64_t(double(ticks) * nsPerTick + 0.5);
}
