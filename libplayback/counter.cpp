// System counter: CLOCK_MONOTONIC in nanoseconds, so the frequency is fixed
// at one billion ticks per second and never fails.
#include "libplayback/counter.h"

#include <time.h>

namespace
{
    bool SystemFrequency(int64_t* pnTicksPerSecond)
    {
        *pnTicksPerSecond = 1000000000;
        return true;
    }

    int64_t SystemRead()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    const CounterSource s_SystemSource = {SystemFrequency, SystemRead};
    const CounterSource* s_pSource = &s_SystemSource;
}

namespace Counter
{
    bool QueryFrequency(int64_t& nTicksPerSecond) { return s_pSource->pfnFrequency(&nTicksPerSecond); }

    int64_t Read() { return s_pSource->pfnRead(); }

    void SetSource(const CounterSource* pSource) { s_pSource = pSource ? pSource : &s_SystemSource; }
}
