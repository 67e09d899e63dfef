#pragma once

#include <xsimd/xsimd.hpp>

namespace VectorKernels
{
    // cos (2 pi x) of x in cycles, within 2e-7 of the exact value of the float x and never above 1
    // in magnitude. Whole cycles come off first, exactly for every float, so a deep modulation loses
    // no precision (2 pi x itself would round in float). Only the distance to the nearest whole
    // cycle enters the polynomial, and the same operations run on every instruction set: each
    // lane gives the same bits whatever the batch width. A template on the instruction set so that
    // units compiled for different sets each inline their own.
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
}
