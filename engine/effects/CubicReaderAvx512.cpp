// DelayLine's cubic readers (moving and held) sixteen samples at a time for AVX-512; the build
// compiles this unit alone with that flag.
#include "engine/effects/DelayLine.h"

#if defined(__AVX512F__)
#include "engine/effects/CubicReaderSteps.h"

#include <immintrin.h>

[[gnu::flatten]] void DelayLine::readCubicAvx512 (const CubicRead& read) noexcept
{
    using Floats = xsimd::batch<float, xsimd::avx512f>;
    using Ints = xsimd::batch<std::int32_t, xsimd::avx512f>;
    // Where the batch's positions run one after the other (the usual case) row k is the stretch
    // from the first position - 3 + k. Otherwise samples k, k + 4, k + 8 and k + 12 share row k,
    // one in each quarter, so the turn stays within the quarters.
    const __m512i counting = _mm512_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    readCubicBatches<Floats, Ints> (read, [counting] (const float* s, const std::int32_t* at, Floats& r0, Floats& r1, Floats& r2, Floats& r3) {
        const __m512i positions = _mm512_load_si512 (at);
        if (_mm512_cmpeq_epi32_mask (positions, _mm512_add_epi32 (_mm512_set1_epi32 (at[0]), counting)) == 0xffff)
        {
            const float* first = s + at[0] - 3;
            r0 = _mm512_loadu_ps (first);
            r1 = _mm512_loadu_ps (first + 1);
            r2 = _mm512_loadu_ps (first + 2);
            r3 = _mm512_loadu_ps (first + 3);
            return;
        }
        const auto row = [s, at] (int k) {
            __m512 quarters = _mm512_castps128_ps512 (_mm_loadu_ps (s + at[k] - 3));
            quarters = _mm512_insertf32x4 (quarters, _mm_loadu_ps (s + at[k + 4] - 3), 1);
            quarters = _mm512_insertf32x4 (quarters, _mm_loadu_ps (s + at[k + 8] - 3), 2);
            return _mm512_insertf32x4 (quarters, _mm_loadu_ps (s + at[k + 12] - 3), 3);
        };
        const __m512 a = row (0), b = row (1), c = row (2), d = row (3);
        const __m512d t0 = _mm512_castps_pd (_mm512_unpacklo_ps (a, b)), t1 = _mm512_castps_pd (_mm512_unpackhi_ps (a, b));
        const __m512d t2 = _mm512_castps_pd (_mm512_unpacklo_ps (c, d)), t3 = _mm512_castps_pd (_mm512_unpackhi_ps (c, d));
        r0 = _mm512_castpd_ps (_mm512_unpacklo_pd (t0, t2));
        r1 = _mm512_castpd_ps (_mm512_unpackhi_pd (t0, t2));
        r2 = _mm512_castpd_ps (_mm512_unpacklo_pd (t1, t3));
        r3 = _mm512_castpd_ps (_mm512_unpackhi_pd (t1, t3));
    });
}

[[gnu::flatten]] void DelayLine::readStretchAvx512 (const float* s, float* out, int count, const StretchWeights& w) noexcept
{
    weightedStretch (s, out, count, w);
}
#endif
