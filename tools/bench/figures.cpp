// Spreads of timings and the quiet standard output.
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

Spread SpreadOf(std::vector<int64_t> values)
{
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    spread.m_fMin = double(values.front());
    spread.m_fMax = double(values.back());
    spread.m_fMedian = n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2.0;
    const size_t rank = size_t(std::ceil(0.99 * double(n)));
    spread.m_fP99 = double(values[std::max<size_t>(rank, 1) - 1]);
    return spread;
}

QuietStdout::QuietStdout()
{
    std::fflush(stdout);
    m_nSaved = dup(1);
    m_pReport = fdopen(dup(1), "w");
    FILE* null = std::fopen("/dev/null", "w");
    if (null)
    {
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    if (!m_pReport)
        m_pReport = stderr;
}

QuietStdout::~QuietStdout()
{
    std::fflush(m_pReport);
    if (m_pReport != stderr)
        std::fclose(m_pReport);
    std::fflush(stdout);
    dup2(m_nSaved, 1);
    close(m_nSaved);
}
