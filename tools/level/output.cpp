// Standard output that never reached its file (see output.h).
#include "tools/level/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

bool OutputWritten(const char* program)
{
    // The first loss is told; later questions after it only answer.
    static bool s_bTold = false;
    errno = 0;
    std::cout.flush();
    const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written || s_bTold)
        return written;
    s_bTold = true;
    const int reason = errno;
    std::fprintf(stderr, "%s: standard output cannot be written%s%s\n", program, reason != 0 ? ": " : "",
                 reason != 0 ? std::strerror(reason) : "");
    return false;
}
