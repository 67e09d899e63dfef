#include "engine/effects/SineFromSaw.h"

#include "engine/vector/VectorKernels.h"

#include <algorithm>

namespace
{
    using Batch = VectorKernels::Batch;

    Batch cosineOfHalfTurns (const Batch& phase) noexcept
    {
        // The saw as the LFO's own shaping makes it.
        const auto saw = phase * Batch (2.0f) - Batch (1.0f);
        // cos (pi u) = -cos (pi (1 - u)) folds |s| into 0..1/2, where the Taylor series of the
        // cosine up to the 12th power is within 1e-8.
        const auto u = xsimd::abs (saw);
        const auto far = u > Batch (0.5f);
        const auto v = xsimd::select (far, Batch (1.0f) - u, u);
        const auto w = v * v;
        auto y = Batch (0.0019295743f);
        y = y * w + Batch (-0.025806891f);
        y = y * w + Batch (0.23533063f);
        y = y * w + Batch (-1.3352628f);
        y = y * w + Batch (4.0587121f);
        y = y * w + Batch (-4.9348022f);
        y = y * w + Batch (1.0f);
        return xsimd::select (far, -y, y);
    }
}

namespace SineFromSaw
{
    void fromPhases (float* output, const float* phases, std::size_t count) noexcept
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
