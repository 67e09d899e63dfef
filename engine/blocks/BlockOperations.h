#pragma once

#include <cstddef>

// Element-wise operations the blocks share. `out` may be the same buffer as any input: every
// element is read before it is written, in order.

// out[i] = a[i] * b[i] + c[i]
void multiplyAdd (const float* a, const float* b, const float* c, float* out, std::size_t count) noexcept;

// out[i] = (a[i] + b[i]) * c[i]
void addMultiply (const float* a, const float* b, const float* c, float* out, std::size_t count) noexcept;

// out[i] = a[i] * x + c[i]
void scaleAdd (const float* a, float x, const float* c, float* out, std::size_t count) noexcept;

// Reads `table` at fractional positions with linear interpolation. Positions below 0 give the
// first entry, positions at or beyond tableSize - 1 (and NaN) the last one.
void interpolateTable (const float* positions, const float* table, std::size_t tableSize, float* out,
                       std::size_t count) noexcept;

// out[i] = -value below `level`, value above level plus the smallest normal float, in[i] between.
void signStep (const float* in, float level, float value, float* out, std::size_t count) noexcept;
