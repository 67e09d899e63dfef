#pragma once

#include <cstddef>

// One slot of a block's parameter record: a constant, or a per-sample buffer valid for the
// current call. The owner fills the slots before every process call.
struct BlockParameter
{
    float value = 0.0f;
    const float* buffer = nullptr;
    bool useBuffer = false;
    // The owner knows the buffer holds one value for the whole call, so readers need not scan it.
    bool holds = false;

    void setConstant (float newValue) noexcept
    {
        value = newValue;
        useBuffer = false;
        holds = false;
    }

    void setBuffer (const float* samples, bool holdsThroughout = false) noexcept
    {
        buffer = samples;
        useBuffer = true;
        holds = holdsThroughout;
    }

    float at (std::size_t index) const noexcept { return useBuffer ? buffer[index] : value; }
};
