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

    inline Batch cos (const Batch& x) noexcept { return xsimd::cos (x); }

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
