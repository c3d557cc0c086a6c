// QuietStdout: a report kept apart from the progress lines that the level
// build and the replay print on standard output.
#pragma once

#include <cstdio>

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
