/*
 * Replaces the C allocation functions and the global operator new so that each allocation passes
 * through note(), which adds to a per-thread counter while that thread has an AllocationScope
 * open. Scopes nest: each one records the counter and the counting flag when it is built and
 * restores the flag when it ends, and count() returns the allocations made since it began. Freeing
 * goes straight to free and is never counted.
 */
#include "tests/realtime/AllocationCounter.h"

#include <cstdlib>
#include <new>

// glibc's own entry points, so the replacements below can forward without recursion.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
}

namespace
{
    // These are thread-local, so allocations made by other threads never reach a scope's count.
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;

    void note() noexcept
    {
        if (counting)
            ++allocations;
    }
}

// Saving the previous flag lets an inner scope end without switching off counting for an outer
// one.
AllocationScope::AllocationScope() : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

AllocationScope::~AllocationScope()
{
    counting = wasCounting;
}

// The result includes allocations made inside nested scopes.
std::size_t AllocationScope::count() const noexcept
{
    return allocations - startCount;
}

extern "C" void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* pointer, std::size_t size)
{
    note();
    return __libc_realloc (pointer, size);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    note();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12;
}

void* operator new (std::size_t size)
{
    // A size of zero is raised to one byte so that a successful new never gets a null result from
    // malloc; the call goes through the counted malloc.
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

// Every form of delete returns memory with free, to match new allocating through malloc.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
