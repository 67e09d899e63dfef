// DelayLine's cubic readers (moving and held) eight samples at a time for AVX2; the build
// compiles this unit alone with that flag.
#include "engine/effects/DelayLine.h"

#if defined(__AVX2__)
#include "engine/effects/CubicReaderSteps.h"

#include <immintrin.h>

[[gnu::flatten]] void DelayLine::readCubicAvx2 (const CubicRead& read) noexcept
{
    using Floats = xsimd::batch<float, xsimd::avx2>;
    using Ints = xsimd::batch<std::int32_t, xsimd::avx2>;
    // Where the batch's positions run one after the other (a delay that moves by less than a
    // sample over the batch, the usual case) row k is the stretch from the first position - 3 + k.
    // Otherwise samples k and k + 4 of a batch share row k, one in each half, so the turn stays
    // within the halves.
    const __m256i counting = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    readCubicBatches<Floats, Ints> (read, [counting] (const float* s, const std::int32_t* at, Floats& r0, Floats& r1, Floats& r2, Floats& r3) {
        const __m256i positions = _mm256_load_si256 (reinterpret_cast<const __m256i*> (at));
        const __m256i inARow = _mm256_add_epi32 (_mm256_set1_epi32 (at[0]), counting);
        if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (positions, inARow)) == -1)
        {
            const float* first = s + at[0] - 3;
            r0 = _mm256_loadu_ps (first);
            r1 = _mm256_loadu_ps (first + 1);
            r2 = _mm256_loadu_ps (first + 2);
            r3 = _mm256_loadu_ps (first + 3);
            return;
        }
        const auto row = [s, at] (int k) { return _mm256_set_m128 (_mm_loadu_ps (s + at[k + 4] - 3), _mm_loadu_ps (s + at[k] - 3)); };
        const __m256 a = row (0), b = row (1), c = row (2), d = row (3);
        const __m256d t0 = _mm256_castps_pd (_mm256_unpacklo_ps (a, b)), t1 = _mm256_castps_pd (_mm256_unpackhi_ps (a, b));
        const __m256d t2 = _mm256_castps_pd (_mm256_unpacklo_ps (c, d)), t3 = _mm256_castps_pd (_mm256_unpackhi_ps (c, d));
        r0 = _mm256_castpd_ps (_mm256_unpacklo_pd (t0, t2));
        r1 = _mm256_castpd_ps (_mm256_unpackhi_pd (t0, t2));
        r2 = _mm256_castpd_ps (_mm256_unpacklo_pd (t1, t3));
        r3 = _mm256_castpd_ps (_mm256_unpackhi_pd (t1, t3));
    });
}

[[gnu::flatten]] void DelayLine::readStretchAvx2 (const float* s, float* out, int count, const StretchWeights& w) noexcept
{
    weightedStretch (s, out, count, w);
}
#endif
