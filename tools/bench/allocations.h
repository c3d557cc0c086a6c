// Heap allocations counted while a measurement asks for it: the program's
// operator new counts every allocation made between Start and Stop.
#pragma once

#include <cstddef>

namespace Allocations
{
    void Start();
    // The allocations since Start.
    size_t Stop();
}
