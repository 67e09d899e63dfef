// Two to four phasors side by side for AVX2; the build compiles this unit alone with those flags.
#include "engine/blocks/Phasor.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace
{
    constexpr std::size_t step = 8;

    // A lane whose phase reached a whole cycle or more keeps its fractional part: the scalar
    // phase - trunc (phase) where |phase| >= 1 (never for NaN), exactly.
    inline __m256d wrapWhole (__m256d phase) noexcept
    {
        const __m256d whole = _mm256_cmp_pd (_mm256_andnot_pd (_mm256_set1_pd (-0.0), phase), _mm256_set1_pd (1.0), _CMP_GE_OQ);
        const __m256d fraction = _mm256_sub_pd (phase, _mm256_round_pd (phase, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        return _mm256_blendv_pd (phase, fraction, whole);
    }

    // PhasorBase::wrapPhase of floats that lie within [-1, 1] (or are NaN): x - trunc (x) is
    // exact there, and adding 0 turns -0 into 0 as the scalar form does.
    inline __m256 wrapFloats (__m256 x) noexcept
    {
        return _mm256_add_ps (_mm256_sub_ps (x, _mm256_round_ps (x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)), _mm256_setzero_ps());
    }

    inline float wrapFloat (float x) noexcept
    {
        return x < 1.0f && x > -1.0f ? x + 0.0f : x - __builtin_truncf (x);
    }

    inline __m256d magnitude (__m256d x) noexcept { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), x); }

    // Eight samples of four lanes: the frequencies come in as one row of eight per lane, turned
    // into one increment per sample; the phases go out as one row per sample, turned into one
    // row of eight per lane. A step that cannot reach a whole cycle in any lane (|phase| plus the
    // eight increments' magnitudes stays below 1 - 2^-23) adds without looking for wraps, and its
    // phases round to floats below 1, where wrapPhase only adds 0.
    template <std::size_t lanes, bool frequenciesHold>
    void run (const Phasor::Job* jobs, const double* secondsPerSample, double* phases, std::size_t count) noexcept
    {
        const __m256d noWrapBelow = _mm256_set1_pd (1.0 - 0x1p-23);
        const __m256d seconds = _mm256_loadu_pd (secondsPerSample);
        __m256d phase = _mm256_loadu_pd (phases);

        __m256d increment[step];
        __m256d reach = _mm256_setzero_pd();
        if constexpr (frequenciesHold)
        {
            alignas (32) double held[4] = {};
            for (std::size_t k = 0; k < lanes; ++k)
                held[k] = count > 0 ? (double) jobs[k].frequency[0] * secondsPerSample[k] : 0.0;
            for (auto& row : increment)
                row = _mm256_load_pd (held);
            reach = _mm256_mul_pd (magnitude (increment[0]), _mm256_set1_pd ((double) step));
        }

        std::size_t i = 0;
        for (; i + step <= count; i += step)
        {
            if constexpr (! frequenciesHold)
            {
                __m256 hz[4];
                for (std::size_t k = 0; k < 4; ++k)
                    hz[k] = k < lanes ? _mm256_loadu_ps (jobs[k].frequency + i) : _mm256_setzero_ps();
                // Rows j and j + 4 of the samples, one lane per float, in the two halves.
                const __m256 low01 = _mm256_unpacklo_ps (hz[0], hz[1]), high01 = _mm256_unpackhi_ps (hz[0], hz[1]);
                const __m256 low23 = _mm256_unpacklo_ps (hz[2], hz[3]), high23 = _mm256_unpackhi_ps (hz[2], hz[3]);
                const __m256 rows[4] = { _mm256_shuffle_ps (low01, low23, 0x44), _mm256_shuffle_ps (low01, low23, 0xee),
                                         _mm256_shuffle_ps (high01, high23, 0x44), _mm256_shuffle_ps (high01, high23, 0xee) };
                for (std::size_t j = 0; j < 4; ++j)
                {
                    increment[j] = _mm256_mul_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (rows[j])), seconds);
                    increment[j + 4] = _mm256_mul_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (rows[j], 1)), seconds);
                }
                reach = magnitude (increment[0]);
                for (std::size_t j = 1; j < step; ++j)
                    reach = _mm256_add_pd (reach, magnitude (increment[j]));
            }
            const bool mayWrap = _mm256_movemask_pd (_mm256_cmp_pd (_mm256_add_pd (magnitude (phase), reach), noWrapBelow, _CMP_LT_OQ)) != 0xf;

            __m128 now[step];
            if (mayWrap)
            {
                for (std::size_t j = 0; j < step; ++j)
                {
                    now[j] = _mm256_cvtpd_ps (phase);
                    phase = wrapWhole (_mm256_add_pd (phase, increment[j]));
                }
            }
            else
            {
                for (std::size_t j = 0; j < step; ++j)
                {
                    now[j] = _mm256_cvtpd_ps (phase);
                    phase = _mm256_add_pd (phase, increment[j]);
                }
            }

            // Samples j and j + 4 side by side, then the 4 x 4 turn in each half.
            __m256 pairs[4];
            for (std::size_t j = 0; j < 4; ++j)
                pairs[j] = _mm256_insertf128_ps (_mm256_castps128_ps256 (now[j]), now[j + 4], 1);
            const __m256 low01 = _mm256_unpacklo_ps (pairs[0], pairs[1]), high01 = _mm256_unpackhi_ps (pairs[0], pairs[1]);
            const __m256 low23 = _mm256_unpacklo_ps (pairs[2], pairs[3]), high23 = _mm256_unpackhi_ps (pairs[2], pairs[3]);
            const __m256 lanesOut[4] = { _mm256_shuffle_ps (low01, low23, 0x44), _mm256_shuffle_ps (low01, low23, 0xee),
                                         _mm256_shuffle_ps (high01, high23, 0x44), _mm256_shuffle_ps (high01, high23, 0xee) };
            for (std::size_t k = 0; k < lanes; ++k)
                _mm256_storeu_ps (jobs[k].output + i,
                                  mayWrap ? wrapFloats (lanesOut[k]) : _mm256_add_ps (lanesOut[k], _mm256_setzero_ps()));
        }

        for (; i < count; ++i)
        {
            if constexpr (! frequenciesHold)
            {
                alignas (32) double sampleIncrement[4] = {};
                for (std::size_t k = 0; k < lanes; ++k)
                    sampleIncrement[k] = (double) jobs[k].frequency[i] * secondsPerSample[k];
                increment[0] = _mm256_load_pd (sampleIncrement);
            }
            alignas (16) float now[4];
            _mm_store_ps (now, _mm256_cvtpd_ps (phase));
            phase = wrapWhole (_mm256_add_pd (phase, increment[0]));
            for (std::size_t k = 0; k < lanes; ++k)
                jobs[k].output[i] = wrapFloat (now[k]);
        }

        _mm256_storeu_pd (phases, phase);
    }

    template <std::size_t lanes>
    void runLanes (const Phasor::Job* jobs, const double* secondsPerSample, double* phases, std::size_t count,
                   bool frequenciesHold) noexcept
    {
        if (frequenciesHold)
            run<lanes, true> (jobs, secondsPerSample, phases, count);
        else
            run<lanes, false> (jobs, secondsPerSample, phases, count);
    }
}

[[gnu::flatten]] void Phasor::sideBySideAvx2 (const Job* jobs, std::size_t jobCount, const double* secondsPerSample,
                                              double* phases, std::size_t count, bool frequenciesHold) noexcept
{
    switch (jobCount)
    {
        case 2: runLanes<2> (jobs, secondsPerSample, phases, count, frequenciesHold); break;
        case 3: runLanes<3> (jobs, secondsPerSample, phases, count, frequenciesHold); break;
        default: runLanes<4> (jobs, secondsPerSample, phases, count, frequenciesHold); break;
    }
}
#endif
