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

namespace
{
    void* Allocate(std::size_t size) noexcept
    {
        if (s_bCounting)
            ++s_nAllocations;
        return std::malloc(size ? size : 1);
    }
}

// Every form that pairs with the plain delete is replaced, so that memory
// from one always goes back through the other (the standard library's
// temporary buffers take the nothrow form).
void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
