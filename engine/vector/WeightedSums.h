#pragma once

// The body of VectorKit's chunkWeightedSums, included only by the units that compile it for one
// instruction set each (VectorKit.cpp, BiquadLanesAvx2.cpp, BiquadLanesAvx512.cpp). Everything
// lives in an anonymous namespace, so no code compiled for a wide set is shared with a unit
// built for a narrower one.

#include "engine/vector/VectorKit.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{
    // Eight running sums per weight, the k-th over the inputs i with i % 8 == k, each step a
    // multiply and then an add: every set (four pairs, two quads, one octet or plain doubles)
    // takes the very same steps, so all give the same bits.
    constexpr int runningSums = 8;

    enum class SumWidth
    {
        plain,
        sse2,
        avx2,
        avx512
    };

    // Adds up eight running sums as ((0 + 1) + (2 + 3)) + ((4 + 5) + (6 + 7)).
    inline double totalOf (const double* sums) noexcept
    {
        return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
    }

    template <SumWidth width, bool withAddend>
    void accumulateWhole (const float* source, const float* addend, const double* wFirst, const double* wSecond, int n,
                          double* first, double* second) noexcept
    {
#if defined(__SSE2__)
        // Also the wide sets' way through the few calls whose length is not a multiple of eight.
        if constexpr (width != SumWidth::plain)
        {
            __m128d f[4], s[4];
            for (int k = 0; k < 4; ++k)
                f[k] = s[k] = _mm_setzero_pd();
            for (int i = 0; i < n; i += runningSums)
            {
                __m128 a = _mm_loadu_ps (source + i), b = _mm_loadu_ps (source + i + 4);
                if constexpr (withAddend)
                {
                    a = _mm_add_ps (a, _mm_loadu_ps (addend + i));
                    b = _mm_add_ps (b, _mm_loadu_ps (addend + i + 4));
                }
                const __m128d x[4] = { _mm_cvtps_pd (a), _mm_cvtps_pd (_mm_movehl_ps (a, a)), _mm_cvtps_pd (b),
                                       _mm_cvtps_pd (_mm_movehl_ps (b, b)) };
                for (int k = 0; k < 4; ++k)
                {
                    f[k] = _mm_add_pd (f[k], _mm_mul_pd (_mm_loadu_pd (wFirst + i + 2 * k), x[k]));
                    s[k] = _mm_add_pd (s[k], _mm_mul_pd (_mm_loadu_pd (wSecond + i + 2 * k), x[k]));
                }
            }
            for (int k = 0; k < 4; ++k)
            {
                _mm_storeu_pd (first + 2 * k, f[k]);
                _mm_storeu_pd (second + 2 * k, s[k]);
            }
            return;
        }
#endif
        for (int k = 0; k < runningSums; ++k)
            first[k] = second[k] = 0.0;
        for (int i = 0; i < n; i += runningSums)
            for (int k = 0; k < runningSums; ++k)
            {
                const double x = withAddend ? (double) (source[i + k] + addend[i + k]) : (double) source[i + k];
                first[k] += wFirst[i + k] * x;
                second[k] += wSecond[i + k] * x;
            }
    }

#if defined(__AVX512F__)
    // The eight running sums of each weight in an octet, added up as totalOf adds them: pairs,
    // then pairs of pairs, then the halves (first's total ends in lane 0, second's in lane 1).
    inline VectorKit::WeightedSums totalsOf (__m512d f, __m512d s) noexcept
    {
        // The zero-masked forms with every lane kept: the plain ones trip GCC 12's uninitialised-value
        // warning once inlined into a loop over several chunks.
        constexpr __mmask8 allLanes = 0xff;
        __m512d both = _mm512_add_pd (_mm512_maskz_unpacklo_pd (allLanes, f, s), _mm512_maskz_unpackhi_pd (allLanes, f, s));
        both = _mm512_add_pd (both, _mm512_maskz_permutex_pd (allLanes, both, 0x4e));
        both = _mm512_add_pd (both, _mm512_maskz_shuffle_f64x2 (allLanes, both, both, 0x4e));
        return { _mm512_cvtsd_f64 (both), _mm512_cvtsd_f64 (_mm512_maskz_unpackhi_pd (allLanes, both, both)) };
    }

    // The octets of running sums for `group` chunks of n samples in a row (n a multiple of
    // eight), added up by totalsOf, in one loop: each chunk takes the steps it would take alone,
    // while the chunks' add chains run side by side and each step's weights are loaded once.
    template <int group, bool withAddend>
    void sumWholeGroup (const float* source, const float* addend, const double* wFirst, const double* wSecond, int n,
                        VectorKit::WeightedSums* sums) noexcept
    {
        __m512d f[group], s[group];
        for (int c = 0; c < group; ++c)
            f[c] = s[c] = _mm512_setzero_pd();
        for (int i = 0; i < n; i += runningSums)
        {
            const __m512d first = _mm512_loadu_pd (wFirst + i), second = _mm512_loadu_pd (wSecond + i);
            for (int c = 0; c < group; ++c)
            {
                __m256 v = _mm256_loadu_ps (source + c * n + i);
                if constexpr (withAddend)
                    v = _mm256_add_ps (v, _mm256_loadu_ps (addend + c * n + i));
                const __m512d x = _mm512_cvtps_pd (v);
                f[c] = _mm512_add_pd (f[c], _mm512_mul_pd (first, x));
                s[c] = _mm512_add_pd (s[c], _mm512_mul_pd (second, x));
            }
        }
        for (int c = 0; c < group; ++c)
            sums[c] = totalsOf (f[c], s[c]);
    }
#endif

    // The running sums of n inputs (a multiple of eight), added up as totalOf adds them (swapping
    // the two terms of an add changes no bit), without a round trip through memory.
    template <SumWidth width, bool withAddend>
    VectorKit::WeightedSums sumWhole (const float* source, const float* addend, const double* wFirst,
                                      const double* wSecond, int n) noexcept
    {
#if defined(__AVX512F__)
        if constexpr (width == SumWidth::avx512)
        {
            VectorKit::WeightedSums sums;
            sumWholeGroup<1, withAddend> (source, addend, wFirst, wSecond, n, &sums);
            return sums;
        }
#endif
#if defined(__AVX2__)
        if constexpr (width == SumWidth::avx2)
        {
            __m256d f0 = _mm256_setzero_pd(), f1 = f0, s0 = f0, s1 = f0;
            for (int i = 0; i < n; i += runningSums)
            {
                __m256 v = _mm256_loadu_ps (source + i);
                if constexpr (withAddend)
                    v = _mm256_add_ps (v, _mm256_loadu_ps (addend + i));
                const __m256d low = _mm256_cvtps_pd (_mm256_castps256_ps128 (v));
                const __m256d high = _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1));
                f0 = _mm256_add_pd (f0, _mm256_mul_pd (_mm256_loadu_pd (wFirst + i), low));
                f1 = _mm256_add_pd (f1, _mm256_mul_pd (_mm256_loadu_pd (wFirst + i + 4), high));
                s0 = _mm256_add_pd (s0, _mm256_mul_pd (_mm256_loadu_pd (wSecond + i), low));
                s1 = _mm256_add_pd (s1, _mm256_mul_pd (_mm256_loadu_pd (wSecond + i + 4), high));
            }
            // [0+1, 4+5, 2+3, 6+7] of each, then the pairs of pairs, then the halves.
            const __m256d f = _mm256_hadd_pd (f0, f1), s = _mm256_hadd_pd (s0, s1);
            const __m256d lowHalves = _mm256_permute2f128_pd (f, s, 0x20), highHalves = _mm256_permute2f128_pd (f, s, 0x31);
            const __m256d quads = _mm256_add_pd (lowHalves, highHalves); // f's two in 0, 1; s's in 2, 3
            const __m256d both = _mm256_hadd_pd (quads, quads);
            return { _mm256_cvtsd_f64 (both), _mm_cvtsd_f64 (_mm256_extractf128_pd (both, 1)) };
        }
#endif
        double first[runningSums], second[runningSums];
        accumulateWhole<width, withAddend> (source, addend, wFirst, wSecond, n, first, second);
        return { totalOf (first), totalOf (second) };
    }

    template <SumWidth width, bool withAddend>
    VectorKit::WeightedSums weightedSumsOf (const float* source, const float* addend, const double* wFirst,
                                            const double* wSecond, int n) noexcept
    {
        if (n % runningSums == 0)
            return sumWhole<width, withAddend> (source, addend, wFirst, wSecond, n);
        double first[runningSums], second[runningSums];
        const int whole = n - n % runningSums;
        accumulateWhole<width, withAddend> (source, addend, wFirst, wSecond, whole, first, second);
        for (int i = whole; i < n; ++i)
        {
            const double x = withAddend ? (double) (source[i] + addend[i]) : (double) source[i];
            first[i - whole] += wFirst[i] * x;
            second[i - whole] += wSecond[i] * x;
        }
        return { totalOf (first), totalOf (second) };
    }

    template <SumWidth width, bool withAddend>
    void chunksOf (const float* source, const float* addend, const double* wFirst, const double* wSecond, int longest,
                   int n, int every, VectorKit::WeightedSums* sums) noexcept
    {
        int start = 0;
#if defined(__AVX512F__)
        // Whole chunks four at a time (the heavy voice's block), sharing one slice of weights.
        if constexpr (width == SumWidth::avx512)
        {
            constexpr int group = 4;
            if (every % runningSums == 0)
                for (; start + group * every <= n; start += group * every, sums += group)
                    sumWholeGroup<group, withAddend> (source + start, withAddend ? addend + start : nullptr, wFirst + (longest - every),
                                                      wSecond + (longest - every), every, sums);
        }
#endif
        // The chunks' sums do not depend on one another, so their chains overlap.
        for (; start < n; start += every)
        {
            const int length = n - start < every ? n - start : every;
            *sums++ = weightedSumsOf<width, withAddend> (source + start, withAddend ? addend + start : nullptr,
                                                         wFirst + (longest - length), wSecond + (longest - length), length);
        }
    }

    template <SumWidth width>
    void chunkWeightedSumsFor (const float* source, const float* addend, const double* wFirst, const double* wSecond,
                               int longest, int n, int every, VectorKit::WeightedSums* sums) noexcept
    {
        if (addend != nullptr)
            chunksOf<width, true> (source, addend, wFirst, wSecond, longest, n, every, sums);
        else
            chunksOf<width, false> (source, nullptr, wFirst, wSecond, longest, n, every, sums);
    }
}
