// Pass counters: how much geometry the visibility pass evaluated.
//
// Every signed plane distance and every outline classified against a frustum
// adds one to a running total; a measuring tool reads the totals before and
// after a pass. The totals only grow (they wrap after 2^64). One increment
// per evaluation costs a few per cent of the pass at most; a build with
// QUORLIN_PASS_COUNTERS defined to 0 leaves the counting out altogether, so
// that the cost can be measured.
#pragma once

#include <cstdint>

#ifndef QUORLIN_PASS_COUNTERS
#define QUORLIN_PASS_COUNTERS 1
#endif

struct PassCounters
{
    uint64_t m_nPlaneDistances = 0;
    uint64_t m_nOutlinesClassified = 0;
};

extern PassCounters g_PassCounters;

inline void CountPlaneDistance()
{
    if (QUORLIN_PASS_COUNTERS)
        ++g_PassCounters.m_nPlaneDistances;
}

// Several at once: a routine that keeps a distance it needs twice still
// counts it as often as it is needed, so that the figures stay those of the
// method, not of how often its arithmetic is done.
inline void CountPlaneDistances(uint64_t count)
{
    if (QUORLIN_PASS_COUNTERS)
        g_PassCounters.m_nPlaneDistances += count;
}

inline void CountOutlineClassified()
{
    if (QUORLIN_PASS_COUNTERS)
        ++g_PassCounters.m_nOutlinesClassified;
}
