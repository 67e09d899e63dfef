#pragma once

#include "engine/vector/VectorKit.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// Remembers that the start of a buffer holds one value, so the buffer's writer can skip filling
// it with the same value block after block. Only for buffers that nobody else writes.
class HeldFill
{
public:
    // Fills the first `count` samples of `buffer` with `value`, unless they hold it, bit for bit, already.
    void fill (float* buffer, float value, std::size_t count) noexcept
    {
        const auto bits = std::bit_cast<std::uint32_t> (value);
        if (count <= length && bits == heldBits)
            return;
        VectorKit::fill (buffer, value, (int) count);
        heldBits = bits;
        length = count;
    }

    // The writer wrote something else into the buffer.
    void forget() noexcept { length = 0; }

private:
    std::uint32_t heldBits = 0;
    std::size_t length = 0;
};

// Remembers the result of converting the last input, so a value that holds from block to block
// is converted once. The conversion must depend on nothing but the input, or be forgotten when
// what else it depends on changes.
class HeldConversion
{
public:
    template <typename Convert>
    float of (float input, Convert&& convert) noexcept
    {
        const auto bits = std::bit_cast<std::uint32_t> (input);
        if (! valid || bits != inputBits)
        {
            result = convert (input);
            inputBits = bits;
            valid = true;
        }
        return result;
    }

    void forget() noexcept { valid = false; }

private:
    std::uint32_t inputBits = 0;
    float result = 0.0f;
    bool valid = false;
};
