#pragma once

#include <xsimd/xsimd.hpp>

#include <cstddef>

// Kernels written once for every instruction set: each is a template on xsimd's architecture, so
// units compiled for different sets (the voice lanes' units) each inline their own, and every
// instance gives the same result for the same values.
namespace VectorKernels
{
    // cos (2 pi x) of x in cycles, within 2e-7 of the exact value of the float x and never above 1
    // in magnitude. Whole cycles come off first, exactly for every float, so a deep modulation loses
    // no precision (2 pi x itself would round in float). Only the distance to the nearest whole
    // cycle enters the polynomial, and the same operations run on every instruction set: each
    // lane gives the same bits whatever the batch width.
    template <class Arch>
    inline xsimd::batch<float, Arch> cosOfCycles (const xsimd::batch<float, Arch>& cycles) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        const Floats distance = xsimd::abs (cycles - xsimd::nearbyint (cycles)); // in [0, 1/2]
        // cos (2 pi d) = sin (2 pi (1/4 - d)): an odd polynomial over a quarter cycle either side.
        const Floats s = Floats (0.25f) - distance;
        const Floats u = s * s;
        Floats p = Floats (39.7598267f);
        p = p * u + Floats (-76.5811691f);
        p = p * u + Floats (81.602478f);
        p = p * u + Floats (-41.3416862f);
        p = p * u + Floats (6.28318548f);
        return p * s;
    }

    // True when all n values equal the first (false for a NaN); n must be at least 1.
    template <class Arch>
    inline bool allEqualOn (const float* values, std::size_t n) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        constexpr std::size_t width = Floats::size;
        const float first = values[0];
        const Floats reference (first);
        auto differs = reference != reference; // false, or true in every lane for a NaN
        std::size_t i = 0;
        // Four batches a step: one test of the loop per four batches.
        for (; i + 4 * width <= n; i += 4 * width)
            differs = differs | (Floats::load_unaligned (values + i) != reference)
                      | (Floats::load_unaligned (values + i + width) != reference)
                      | (Floats::load_unaligned (values + i + 2 * width) != reference)
                      | (Floats::load_unaligned (values + i + 3 * width) != reference);
        for (; i + width <= n; i += width)
            differs = differs | (Floats::load_unaligned (values + i) != reference);
        if (xsimd::any (differs))
            return false;
        for (; i < n; ++i)
            if (values[i] != first)
                return false;
        return true;
    }
}
