// Figures of a measuring run: the spread of a set of timings.
#pragma once

#include <cstdint>
#include <vector>

// Minimum, median, 99th percentile (nearest rank) and maximum; all 0 for no
// values. The median of an even count is the mean of the two middle values.
struct Spread
{
    double m_fMin = 0.0, m_fMedian = 0.0, m_fP99 = 0.0, m_fMax = 0.0;
};

Spread SpreadOf(std::vector<int64_t> values);
