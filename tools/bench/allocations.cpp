// Counting replacements of the global operator new and delete. Counting is
// off except between Allocations::Start and Stop; the measuring tools are
// single-threaded.
#include "allocations.h"

#include <cstdlib>
#include <new>

namespace
{
    bool s_bCounting = false;
    size_t s_nAllocations = 0;
}

void Allocations::Start()
{
    s_nAllocations = 0;
    s_bCounting = true;
}

size_t Allocations::Stop()
{
    s_bCounting = false;
    return s_nAllocations;
}

void* operator new(std::size_t size)
{
    if (s_bCounting)
        ++s_nAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
