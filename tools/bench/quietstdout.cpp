// The quiet standard output: the report on a copy of the original, standard
// output itself on /dev/null.
#include "quietstdout.h"

#include <unistd.h>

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
