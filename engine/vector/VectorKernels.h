#pragma once

#include "engine/vector/ArchKernels.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

// The batch kernels behind VectorKit's exp, sin, cos (of radians, and of cycles) and tanh, for
// blocks that fuse several steps into one pass over their samples: each element gives exactly
// what the VectorKit function gives for it.
namespace VectorKernels
{
    using Batch = xsimd::batch<float>;
    constexpr std::size_t batchSize = Batch::size;

    inline Batch exp (const Batch& x) noexcept
    {
        // The kernel overflows a little before the float range ends (at about 88.38 instead
        // of 88.72); above 88 it squares exp (x / 2), which stays within 3 ulps.
        const auto large = x > Batch (88.0f);
        const auto y = xsimd::exp (xsimd::select (large, x * Batch (0.5f), x));
        return xsimd::select (large, y * y, y);
    }

    inline Batch cos (const Batch& x) noexcept { return xsimd::cos (x); }

    // sin (x) within 1.2e-7 of the C library's for |x| up to 2.5e4 (one branch-free path, so
    // every lane gives the same as it would alone), and always within -1..1: x = k pi + r with
    // pi in three parts (k pi exact in the first two for |k| < 2^13), sin (x) = (-1)^k sin (r),
    // an odd polynomial of degree 11 on -pi/2..pi/2.
    inline Batch sin (const Batch& x) noexcept
    {
        const auto k = xsimd::nearbyint_as_int (x * Batch (0.318309886f));
        const auto kf = xsimd::to_float (k);
        Batch r = ((x - kf * Batch (3.140625f)) - kf * Batch (9.67502593994140625e-4f)) - kf * Batch (1.509957990e-7f);
        r = r ^ xsimd::bitwise_cast<Batch> (k << 31);
        const Batch t = r * r;
        Batch p (-2.40801904e-8f);
        p = p * t + Batch (2.75364636e-6f);
        p = p * t + Batch (-1.98410866e-4f);
        p = p * t + Batch (8.33333277e-3f);
        p = p * t + Batch (-0.166666667f);
        const Batch s = r + (r * t) * p;
        return xsimd::max (Batch (-1.0f), xsimd::min (Batch (1.0f), s)); // NaN stays NaN
    }

    // tanh (x) within 4.2e-7 of the C library's (7 float steps near 1, far fewer below),
    // branch-free: a rational function, odd degree 13 over even degree 6, on x limited to
    // -7.9..7.9 (where tanh is 1 in float), and x itself below |x| = 0.0004.
    inline Batch tanh (const Batch& x) noexcept
    {
        const Batch limit (7.90531110763549805f);
        const Batch y = xsimd::max (-limit, xsimd::min (limit, x)); // NaN stays NaN
        const Batch t = y * y;
        Batch p (-2.76076847742355e-16f);
        p = p * t + Batch (2.00018790482477e-13f);
        p = p * t + Batch (-8.60467152213735e-11f);
        p = p * t + Batch (5.12229709037114e-08f);
        p = p * t + Batch (1.48572235717979e-05f);
        p = p * t + Batch (6.37261928875436e-04f);
        p = p * t + Batch (4.89352455891786e-03f);
        Batch q (1.19825839466702e-06f);
        q = q * t + Batch (1.18534705686654e-04f);
        q = q * t + Batch (2.26843463243900e-03f);
        q = q * t + Batch (4.89352518554385e-03f);
        return xsimd::select (xsimd::abs (x) < Batch (0.0004f), x, (y * p) / q);
    }

    inline float firstLane (const Batch& x) noexcept
    {
        alignas (64) float lanes[batchSize];
        x.store_aligned (lanes);
        return lanes[0];
    }

    // One value through the batch kernel, for loops that cannot run several samples at once.
    inline float exp (float x) noexcept { return firstLane (exp (Batch (x))); }
    inline float cos (float x) noexcept { return firstLane (cos (Batch (x))); }
    inline float cosOfCycles (float x) noexcept { return firstLane (cosOfCycles (Batch (x))); }

    // dst[i] = kernel (src[i]) a batch at a time (dst may be src). The tail goes through the same
    // kernel in a padded batch, so an element's result never depends on where it sits in the buffer.
    template <typename Kernel>
    inline void mapBatches (float* dst, const float* src, int n, Kernel kernel) noexcept
    {
        constexpr int size = (int) batchSize;
        int i = 0;
        for (; i + size <= n; i += size)
            kernel (Batch::load_unaligned (src + i)).store_unaligned (dst + i);

        if (i < n)
        {
            alignas (64) float tail[size] = {};
            std::copy (src + i, src + n, tail);
            kernel (Batch::load_aligned (tail)).store_aligned (tail);
            std::copy (tail, tail + (n - i), dst + i);
        }
    }

    // True when all n values equal the first (false for a NaN); n must be at least 1.
    inline bool allEqual (const float* values, std::size_t n) noexcept { return allEqualOn<Batch::arch_type> (values, n); }

    // Four rows of a 4 x 4 float matrix, each a four-lane batch, turned into its four columns.
    template <typename Four>
    inline void transpose (Four& r0, Four& r1, Four& r2, Four& r3) noexcept
    {
        static_assert (Four::size == 4);
        using Halves = xsimd::batch<double, typename Four::arch_type>;
        const auto t0 = xsimd::bitwise_cast<Halves> (xsimd::zip_lo (r0, r1));
        const auto t1 = xsimd::bitwise_cast<Halves> (xsimd::zip_hi (r0, r1));
        const auto t2 = xsimd::bitwise_cast<Halves> (xsimd::zip_lo (r2, r3));
        const auto t3 = xsimd::bitwise_cast<Halves> (xsimd::zip_hi (r2, r3));
        r0 = xsimd::bitwise_cast<Four> (xsimd::zip_lo (t0, t2));
        r1 = xsimd::bitwise_cast<Four> (xsimd::zip_hi (t0, t2));
        r2 = xsimd::bitwise_cast<Four> (xsimd::zip_lo (t1, t3));
        r3 = xsimd::bitwise_cast<Four> (xsimd::zip_hi (t1, t3));
    }

    // True when some |value| is at least `level` (NaNs never are); stops at the first
    // stretch that holds one, so a loud block costs a few instructions.
    inline bool anyAbsAtLeast (const float* values, std::size_t n, float level) noexcept
    {
        const Batch threshold (level);
        constexpr std::size_t stretch = 4 * batchSize;
        std::size_t i = 0;
        for (; i + stretch <= n; i += stretch)
        {
            auto loud = xsimd::abs (Batch::load_unaligned (values + i)) >= threshold;
            for (std::size_t b = batchSize; b < stretch; b += batchSize)
                loud = loud | (xsimd::abs (Batch::load_unaligned (values + i + b)) >= threshold);
            if (xsimd::any (loud))
                return true;
        }
        for (; i < n; ++i)
            if (std::fabs (values[i]) >= level)
                return true;
        return false;
    }
}
