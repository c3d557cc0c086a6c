// Numbers given as words on a command line (see argnumber.h).
#include "libutil/argnumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool ParseFloat(const char* text, float& value)
{
    char* end = nullptr;
    const float number = std::strtof(text, &end);
    // end == text means no number was read, and a non-NUL *end means trailing text such as
    // "12abc"; infinity, NaN and overflowed results fail isfinite.
    if (end == text || *end != '\0' || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

bool ParseLong(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    // strtol sets errno to ERANGE on overflow but never clears it, so errno is reset first to keep
    // a stale value from rejecting a valid word.
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || number < low || number > high)
        return false;
    value = number;
    return true;
}
