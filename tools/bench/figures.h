// Figures of a measuring run: the spread of a set of timings, and the report
// stream kept apart from the level build's progress lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Minimum, median, 99th percentile (nearest rank) and maximum; all 0 for no
// values. The median of an even count is the mean of the two middle values.
struct Spread
{
    double m_fMin = 0.0, m_fMedian = 0.0, m_fP99 = 0.0, m_fMax = 0.0;
};

Spread SpreadOf(std::vector<int64_t> values);

// Standard output goes to /dev/null while it lives (the level build and the
// replay report their progress there); the report goes to Report(), the
// standard output the program started with.
class QuietStdout
{
public:
    QuietStdout();
    ~QuietStdout();
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

    FILE* Report() const { return m_pReport; }

private:
    int m_nSaved;
    FILE* m_pReport;
};
