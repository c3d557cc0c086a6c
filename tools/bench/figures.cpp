// Spreads of timings.
#include "figures.h"

#include <algorithm>
#include <cmath>

// The vector is taken by value, so sorting reorders this copy and leaves the caller's timings as
// they were.
Spread SpreadOf(std::vector<int64_t> values)
{
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    spread.m_fMin = double(values.front());
    spread.m_fMax = double(values.back());
    // Five values take index 2; four values average indices 1 and 2.
    spread.m_fMedian = n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2.0;
    // Nearest rank: 150 values give ceil(148.5) = 149, index 148; one value gives rank 1, index 0.
    const size_t rank = size_t(std::ceil(0.99 * double(n)));
    spread.m_fP99 = double(values[std::max<size_t>(rank, 1) - 1]);
    return spread;
}
