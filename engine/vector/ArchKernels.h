#pragma once

#include <xsimd/xsimd.hpp>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Kernels written once for every instruction set: each is a template on xsimd's architecture, so
// units compiled for different sets (the voice lanes' units) each inline their own, and every
// instance gives the same result for the same values.
namespace VectorKernels
{
    // The whole number nearest to x, ties to even (x itself from 2^23 on, where every float is
    // whole, and for NaN and infinities), as xsimd::nearbyint gives it under the default rounding.
    template <class Arch>
    inline xsimd::batch<float, Arch> nearestWhole (const xsimd::batch<float, Arch>& x) noexcept
    {
#if defined(__SSE2__)
        // SSE2 has no rounding instruction; its conversion to integers rounds the same way (below 2^31).
        if constexpr (std::is_same_v<Arch, xsimd::sse2>)
        {
            const __m128 whole = _mm_cvtepi32_ps (_mm_cvtps_epi32 (x));
            const __m128 small = _mm_cmplt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), x), _mm_set1_ps (8388608.0f));
            return _mm_or_ps (_mm_and_ps (small, whole), _mm_andnot_ps (small, x));
        }
#endif
        return xsimd::nearbyint (x);
    }

    // cos (2 pi x) of x in cycles, within 8.1e-7 of the exact value of the float x (checked for every
    // distance to a whole cycle), exact at whole, half and quarter cycles and never above 1 in
    // magnitude. Whole cycles come off first, exactly for every float, so a deep modulation loses
    // no precision (2 pi x itself would round in float). Only the distance to the nearest whole
    // cycle enters the polynomial, and the same operations run on every instruction set: each
    // lane gives the same bits whatever the batch width.
    template <class Arch>
    inline xsimd::batch<float, Arch> cosOfCycles (const xsimd::batch<float, Arch>& cycles) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        const Floats distance = xsimd::abs (cycles - nearestWhole (cycles)); // in [0, 1/2]
        // cos (2 pi d) = sin (2 pi (1/4 - d)): an odd polynomial of degree 7 over a quarter cycle
        // either side, fitted for the least worst error with 1 exactly at s = 1/4 and nothing above it.
        const Floats s = Floats (0.25f) - distance;
        const Floats u = s * s;
        Floats p = Floats (-70.821228f);
        p = p * u + Floats (81.3244247f);
        p = p * u + Floats (-41.3367195f);
        p = p * u + Floats (6.28316164f);
        return p * s;
    }

    // 2^f for f in [-1/2, 1/2], within 1e-7 relative (the polynomial itself is within 1e-8). Only
    // products and sums, no fused multiply-add: every instruction set gives the same bits.
    template <class Arch>
    inline xsimd::batch<float, Arch> exp2OfFraction (const xsimd::batch<float, Arch>& f) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        Floats p = Floats (1.54531634e-4f);
        p = p * f + Floats (1.33908633e-3f);
        p = p * f + Floats (9.61808302e-3f);
        p = p * f + Floats (5.55035695e-2f);
        p = p * f + Floats (2.40226507e-1f);
        p = p * f + Floats (6.93147182e-1f);
        return p * f + Floats (1.0f);
    }

    // value * 2^k for k in [-252, 254], as two exact steps: exact wherever the result is a normal
    // float, infinite above the float range and rounded once below it.
    template <class Arch>
    inline xsimd::batch<float, Arch> timesPowerOfTwo (const xsimd::batch<float, Arch>& value,
                                                      const xsimd::batch<std::int32_t, Arch>& k) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        using Ints = xsimd::batch<std::int32_t, Arch>;
        const auto powerOfTwo = [] (const Ints& e) { return xsimd::bitwise_cast<Floats> ((e + Ints (127)) << 23); };
        const Ints half = k >> 1;
        return value * powerOfTwo (half) * powerOfTwo (k - half);
    }

    // 2^x within 1e-7 relative wherever the result is a normal float; +inf above the float
    // range, 0 (through the subnormals) below it; NaN stays NaN. The whole part comes off
    // exactly, so the polynomial sees only the distance to the nearest whole number.
    template <class Arch>
    inline xsimd::batch<float, Arch> exp2 (const xsimd::batch<float, Arch>& x) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        // The limits first: x86's min and max give their second operand for a NaN, so it passes.
        const Floats limited = xsimd::max (Floats (-151.0f), xsimd::min (Floats (129.0f), x));
        const auto whole = xsimd::nearbyint_as_int (limited);
        return timesPowerOfTwo (exp2OfFraction (limited - xsimd::to_float (whole)), whole);
    }

    // The octave frequencyOfNote (below) counts a note within [-1500, 1499] from note 69 by, in
    // [-131, 119]; it never decreases as the note rises.
    template <class Arch>
    inline xsimd::batch<std::int32_t, Arch> octaveOfNote (const xsimd::batch<float, Arch>& limited) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        return xsimd::nearbyint_as_int (limited * Floats (1.0f / 12.0f) - Floats (5.75f));
    }

    // frequencyOfNote of notes within [-1500, 1499] (or NaN) whose octaves octaveOfNote gives:
    // where a caller knows that all notes of a block share one, it works it out once.
    template <class Arch>
    inline xsimd::batch<float, Arch> frequencyInOctave (const xsimd::batch<float, Arch>& limited,
                                                        const xsimd::batch<std::int32_t, Arch>& octaves) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        using Ints = xsimd::batch<std::int32_t, Arch>;
        const Floats semitones = limited - (xsimd::to_float (octaves) * Floats (12.0f) + Floats (69.0f));
        // 2^(octaves + 5) is a normal float for every octave, and 440 / 2^5 takes the 5 back: each
        // product rounds as 440 and then all the octaves at once would, or is exact.
        const Floats octavesUp = xsimd::bitwise_cast<Floats> ((octaves + Ints (127 + 5)) << 23);
        return exp2OfFraction (semitones * Floats (1.0f / 12.0f)) * Floats (440.0f / 32.0f) * octavesUp;
    }

    // The frequency in Hz of a MIDI note number, 440 * 2^((note - 69) / 12), within 1.5e-7
    // relative for notes in [-1500, 1499] (limited to them; NaN stays NaN). Octaves from note 69
    // come off with at most half a float step of the rest, which stays within half an octave:
    // note 69 is exactly 440 Hz, and the error does not grow with the distance from it.
    template <class Arch>
    inline xsimd::batch<float, Arch> frequencyOfNote (const xsimd::batch<float, Arch>& note) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        const Floats limited = xsimd::max (Floats (-1500.0f), xsimd::min (Floats (1499.0f), note));
        return frequencyInOctave (limited, octaveOfNote (limited));
    }

    // True when all n values equal the first (false for a NaN); n must be at least 1. The batches
    // test for equality, which is false for a NaN on every instruction set (SSE2's != is
    // unordered, AVX's ordered: a != would let a NaN pass on the wide sets).
    template <class Arch>
    inline bool allEqualOn (const float* values, std::size_t n) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        constexpr std::size_t width = Floats::size;
        const float first = values[0];
        const Floats reference (first);
        auto same = reference == reference; // true, or false in every lane for a NaN
        std::size_t i = 0;
        // Four batches a step: one test of the loop per four batches.
        for (; i + 4 * width <= n; i += 4 * width)
            same = same & (Floats::load_unaligned (values + i) == reference)
                   & (Floats::load_unaligned (values + i + width) == reference)
                   & (Floats::load_unaligned (values + i + 2 * width) == reference)
                   & (Floats::load_unaligned (values + i + 3 * width) == reference);
        for (; i + width <= n; i += width)
            same = same & (Floats::load_unaligned (values + i) == reference);
        if (! xsimd::all (same))
            return false;
        for (; i < n; ++i)
            if (! (values[i] == first))
                return false;
        return first == first;
    }

    // e^x; the kernel overflows a little before the float range ends (at about 88.38 instead
    // of 88.72); above 88 it squares exp (x / 2), which stays within 3 ulps.
    template <class Arch>
    inline xsimd::batch<float, Arch> exp (const xsimd::batch<float, Arch>& x) noexcept
    {
        using Batch = xsimd::batch<float, Arch>;
        const auto large = x > Batch (88.0f);
        const auto y = xsimd::exp (xsimd::select (large, x * Batch (0.5f), x));
        return xsimd::select (large, y * y, y);
    }

    // sin (x) within 1.2e-7 of the C library's for |x| up to 2.5e4 (one branch-free path, so
    // every lane gives the same as it would alone), and always within -1..1: x = k pi + r with
    // pi in three parts (k pi exact in the first two for |k| < 2^13), sin (x) = (-1)^k sin (r),
    // an odd polynomial of degree 11 on -pi/2..pi/2.
    template <class Arch>
    inline xsimd::batch<float, Arch> sin (const xsimd::batch<float, Arch>& x) noexcept
    {
        using Batch = xsimd::batch<float, Arch>;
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

    // tanh (x) within 5.2e-7 of the C library's (9 float steps near 1, 3 below 0.01), never above
    // 1, branch-free: y P (y^2) / Q (y^2), odd degree 9 over even degree 6, on y = x limited to
    // +-7.6608, where the quotient gives exactly 1. P and Q both start at 1, so a tiny x stays itself.
    template <class Arch>
    inline xsimd::batch<float, Arch> tanh (const xsimd::batch<float, Arch>& x) noexcept
    {
        using Batch = xsimd::batch<float, Arch>;
        const Batch limit (7.66082954f);
        const Batch y = xsimd::max (-limit, xsimd::min (limit, x)); // NaN stays NaN
        const Batch t = y * y;
        Batch p (-6.254977144477e-09f);
        p = p * t + Batch (7.224130136816e-06f);
        p = p * t + Batch (2.704521838104e-03f);
        p = p * t + Batch (1.272026173352e-01f);
        p = p * t + Batch (1.0f);
        Batch q (1.977922860860e-04f);
        q = q * t + Batch (2.288475078482e-02f);
        q = q * t + Batch (4.605345765530e-01f);
        q = q * t + Batch (1.0f);
        return (y * p) / q;
    }

    // sin (pi h) of h in half cycles, within 7.5e-7 of the exact value of the float h and never
    // above 1 in magnitude; 0 for every h from 2^23 on (all whole there), NaN for NaN and the
    // infinities. Whole half cycles come off exactly, so the odd polynomial (degree 7, cheaper than
    // sin's reduction by pi in three parts) only sees the remainder in [-1/2, 1/2]; the same
    // operations on every instruction set give every lane the same bits.
    template <class Arch>
    inline xsimd::batch<float, Arch> sinOfHalfCycles (const xsimd::batch<float, Arch>& halfCycles) noexcept
    {
        using Floats = xsimd::batch<float, Arch>;
        const Floats whole = nearestWhole (halfCycles);
        // sin (pi (k + r)) = (-1)^k sin (pi r); k's low bit is its parity (0 once k passes 2^31,
        // where r is 0 anyway).
        const Floats r = (halfCycles - whole) ^ xsimd::bitwise_cast<Floats> (xsimd::to_int (whole) << 31);
        const Floats t = r * r;
        Floats p = Floats (-0.554636180f);
        p = p * t + Floats (2.54189897f);
        p = p * t + Floats (-5.16714287f);
        p = p * t + Floats (3.14158201f);
        return r * p;
    }
}
