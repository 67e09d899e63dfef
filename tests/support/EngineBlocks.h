#pragma once

#include "engine/core/EngineLimits.h"

#include <algorithm>
#include <cstddef>

// Walks `length` samples in pieces of at most one engine block, as the engine feeds its blocks:
// calls process (start, count) for each piece.
template <typename Process>
void forEachEngineBlock (std::size_t length, Process&& process)
{
    constexpr auto block = (std::size_t) EngineLimits::maxBlockSize;
    for (std::size_t start = 0; start < length; start += block)
        process (start, std::min (block, length - start));
}
