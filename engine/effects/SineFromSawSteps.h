#pragma once

// The body of SineFromSaw, included only by the units that compile it for one instruction set
// each (SineFromSaw.cpp, SineFromSawAvx2.cpp). Everything lives in an anonymous namespace and
// each entry point inlines it whole, so no code compiled for a wide set is ever shared with a
// unit built for a narrower one. Every lane takes the same operations whatever the batch.

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cstddef>

namespace
{
    template <class Batch>
    Batch cosineOfHalfTurns (const Batch& phase) noexcept
    {
        // The saw as the LFO's own shaping makes it.
        const auto saw = phase * Batch (2.0f) - Batch (1.0f);
        // cos (pi u) = -cos (pi (1 - u)) folds |s| into 0..1/2, where a minimax polynomial of
        // the fifth degree in v^2 is within 2.2e-10 of the cosine: float rounding, not the
        // polynomial, sets the error.
        const auto u = xsimd::abs (saw);
        const auto far = u > Batch (0.5f);
        const auto v = xsimd::select (far, Batch (1.0f) - u, u);
        const auto w = v * v;
        auto y = Batch (-0.0243967157f);
        y = y * w + Batch (0.234937564f);
        y = y * w + Batch (-1.33521211f);
        y = y * w + Batch (4.05870914f);
        y = y * w + Batch (-4.93480206f);
        y = y * w + Batch (1.0f);
        return xsimd::select (far, -y, y);
    }

    template <class Batch>
    void sinesFromPhases (float* output, const float* phases, std::size_t count) noexcept
    {
        std::size_t i = 0;
        for (; i + Batch::size <= count; i += Batch::size)
            cosineOfHalfTurns (Batch::load_unaligned (phases + i)).store_unaligned (output + i);

        // The tail through the same batch, so a value never depends on where it sits.
        if (i < count)
        {
            alignas (64) float tail[Batch::size] = {};
            std::copy (phases + i, phases + count, tail);
            cosineOfHalfTurns (Batch::load_aligned (tail)).store_aligned (tail);
            std::copy (tail, tail + (count - i), output + i);
        }
    }
}
