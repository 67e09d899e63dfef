#pragma once

#include "engine/core/EngineLimits.h"

#include <cstddef>
#include <cstdint>

// A block's scratch signal: EngineLimits::maxBlockSize floats, zeroed and 64-byte aligned,
// allocated when the owning block is built and released with it.
class WorkBuffer
{
public:
    static constexpr std::size_t capacity = EngineLimits::maxBlockSize;

    WorkBuffer();
    explicit WorkBuffer (float initialValue);
    ~WorkBuffer();

    WorkBuffer (WorkBuffer&& other) noexcept;
    WorkBuffer& operator= (WorkBuffer&& other) noexcept;
    WorkBuffer (const WorkBuffer&) = delete;
    WorkBuffer& operator= (const WorkBuffer&) = delete;

    float* get() noexcept { return data; }
    const float* get() const noexcept { return data; }
    float& operator[] (std::size_t index) noexcept { return data[index]; }
    float operator[] (std::size_t index) const noexcept { return data[index]; }

    float* data = nullptr;
    std::uint64_t size = capacity;
};
