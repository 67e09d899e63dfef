/*
 * Element-wise loops over float buffers, plus a clamped linear table lookup and a threshold that
 * snaps values outside a narrow band to plus or minus value.
 */
#include "engine/blocks/BlockOperations.h"

#include <cmath>
#include <limits>

void multiplyAdd (const float* a, const float* b, const float* c, float* out, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = a[i] * b[i] + c[i];
}

void addMultiply (const float* a, const float* b, const float* c, float* out, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = (a[i] + b[i]) * c[i];
}

void scaleAdd (const float* a, float x, const float* c, float* out, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = a[i] * x + c[i];
}

void interpolateTable (const float* positions, const float* table, std::size_t tableSize, float* out,
                       std::size_t count) noexcept
{
    // An empty table leaves out untouched.
    if (tableSize == 0)
        return;

    const auto lastIndex = tableSize - 1;
    // Compared in double so that k + 1 stays inside even tables too long for a float index.
    const auto lastPosition = (double) lastIndex;

    for (std::size_t i = 0; i < count; ++i)
    {
        const float p = positions[i];

        if (p < 0.0f)
        {
            out[i] = table[0];
        }
        else if ((double) p < lastPosition)
        {
            const float whole = std::floor (p);
            const auto k = (std::size_t) whole;
            const float f = p - whole;
            out[i] = (float) ((double) table[k] * (1.0 - (double) f) + (double) (f * table[k + 1]));
        }
        else
        {
            out[i] = table[lastIndex];
        }
    }
}

void signStep (const float* in, float level, float value, float* out, std::size_t count) noexcept
{
    // For a level of 1, adding the smallest normal float rounds back to 1, so only an x equal to 1
    // passes through unchanged. A NaN also passes through.
    const float upper = level + std::numeric_limits<float>::min();

    for (std::size_t i = 0; i < count; ++i)
    {
        const float x = in[i];
        out[i] = x < level ? -value : (x > upper ? value : x);
    }
}
