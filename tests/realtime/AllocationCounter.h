#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a scope is open. The test binary
// that includes AllocationCounter.cpp replaces the global operator new and malloc.
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();

    AllocationScope (const AllocationScope&) = delete;
    AllocationScope& operator= (const AllocationScope&) = delete;

    std::size_t count() const noexcept;

private:
    std::size_t startCount;
    bool wasCounting;
};
