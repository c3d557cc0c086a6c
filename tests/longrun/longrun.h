// Shared set-up of the long runs: the shipped level in the shell's g_Cells
// with the shell's camera, kept for the whole test program, and the process's
// resident memory.
#pragma once

#include <cstddef>
#include <random>

#include "libmath/vector.h"
#include "world/cell.h"

namespace longrun
{
    // Loads the shipped level into g_Cells and creates the shell's camera, once
    // per process; false when the level does not load.
    bool UseShippedLevel();

    // Resident memory of this process in bytes.
    size_t ResidentBytes();

    // Bytes the allocator has handed out and not had back.
    size_t HeapBytesInUse();

    // A point inside the convex cell: a random mix of its vertices.
    XVector PointInside(const Cell& cell, std::mt19937& random);

    // Whether the test program runs under AddressSanitizer, whose quarantine
    // of freed memory makes resident memory grow by itself.
    bool UnderAddressSanitizer();
}
