#pragma once

// The body of the reverb network's step, included only by the units that compile it for one
// instruction set each (Reverb.cpp, ReverbMixAvx2.cpp, ReverbMixAvx512.cpp). Everything lives in an anonymous
// namespace and each entry point inlines it whole, so no code compiled for a wide set is ever
// shared with a unit built for a narrower one. Every sample takes the same operations whatever
// the batch.

#include "engine/effects/Reverb.h"
#include "engine/effects/StereoBiquad.h"

#include <algorithm>
#include <cstddef>

#if defined(__AVX__)
#include "engine/effects/BiquadSteps.h"

#include <xsimd/xsimd.hpp>

#include <immintrin.h>

#include <cmath>
#endif

namespace
{
    // Damping (y = x + damping * (LP(x) - x)), loop gain, inputs, output taps and the Hadamard
    // mix for one sample or a batch of them; the lines take what they write back.
    template <typename Value>
    void mixSamples (Value (&line)[4], const Value (&lowPassed)[4], const Value& damping, const Value& gain, const Value& inLeft,
                     const Value& inRight, Value& outLeft, Value& outRight) noexcept
    {
        for (std::size_t j = 0; j < 4; ++j)
            line[j] = line[j] + (lowPassed[j] - line[j]) * damping;
        const Value o0 = line[0] * gain + inLeft, o1 = line[1] * gain + inRight;
        const Value o2 = line[2] * gain, o3 = line[3] * gain;
        outLeft = (o0 + o2) * Value (KeltroDSP::Reverb::outputGain);
        outRight = (o1 + o3) * Value (KeltroDSP::Reverb::outputGain);

        const Value h0 = o0 + o1, h1 = o0 - o1, h2 = o2 + o3, h3 = o2 - o3;
        line[0] = h0 + h2;
        line[1] = h1 + h3;
        line[2] = h0 - h2;
        line[3] = h1 - h3;
    }

    // An output blended with its dry sample at the call's held gains, with the arithmetic of
    // DryWet's held blend.
    template <typename Value>
    Value blended (const KeltroDSP::Reverb::Mix& call, const Value& dry, const Value& wet) noexcept
    {
        return dry * Value (call.dryGain) + (wet * Value (call.wetLevel)) * Value (call.wetGain);
    }

    // Sample i's outputs into the call's output blocks, blended where the call says so.
    inline void storeOutputs (const KeltroDSP::Reverb::Mix& call, std::size_t i, float l, float r) noexcept
    {
        call.outLeft[i] = call.blendDry[0] != nullptr ? blended (call, call.blendDry[0][i], l) : l;
        call.outRight[i] = call.blendDry[1] != nullptr ? blended (call, call.blendDry[1][i], r) : r;
    }

    // The batch of Samples at sample i: the lines' delayed and low-passed samples given, the
    // settings and inputs loaded, the outputs (blended where the call says so) and lines stored.
    template <class Samples>
    void mixBatchAt (const KeltroDSP::Reverb::Mix& call, std::size_t i, Samples (&line)[4], const Samples (&lowPassed)[4]) noexcept
    {
        Samples l, r;
        mixSamples (line, lowPassed, Samples::load_unaligned (call.dampingPercent + i) * Samples (0.01f),
                    Samples::load_unaligned (call.gain + i), Samples::load_unaligned (call.inLeft + i),
                    Samples::load_unaligned (call.inRight + i), l, r);
        if (call.blendDry[0] != nullptr)
        {
            l = blended (call, Samples::load_unaligned (call.blendDry[0] + i), l);
            r = blended (call, Samples::load_unaligned (call.blendDry[1] + i), r);
        }
        l.store_unaligned (call.outLeft + i);
        r.store_unaligned (call.outRight + i);
        for (std::size_t j = 0; j < 4; ++j)
            line[j].store_unaligned (call.lines[j] + i);
    }

    // A batch of Samples at a time, the rest one by one.
    template <class Samples>
    void mixBatches (const KeltroDSP::Reverb::Mix& call) noexcept
    {
        std::size_t i = 0;
        for (; i + Samples::size <= call.count; i += Samples::size)
        {
            Samples line[4], low[4];
            for (std::size_t j = 0; j < 4; ++j)
            {
                line[j] = Samples::load_unaligned (call.delayed[j] + i);
                low[j] = Samples::load_aligned (call.lowPassed[j] + i);
            }
            mixBatchAt (call, i, line, low);
        }
        for (; i < call.count; ++i)
        {
            float line[4] { call.delayed[0][i], call.delayed[1][i], call.delayed[2][i], call.delayed[3][i] };
            const float low[4] { call.lowPassed[0][i], call.lowPassed[1][i], call.lowPassed[2][i], call.lowPassed[3][i] };
            float l, r;
            mixSamples (line, low, call.dampingPercent[i] * 0.01f, call.gain[i], call.inLeft[i], call.inRight[i], l, r);
            storeOutputs (call, i, l, r);
            for (std::size_t j = 0; j < 4; ++j)
                call.lines[j][i] = line[j];
        }
    }

    // A step's side section on its own, through a stereo section's lanes taking no response (so
    // one part, as biquad runs it), before the step's other work.
    template <class SectionLanes>
    void runSide (SectionLanes lanes, const KeltroDSP::Reverb::Mix& call) noexcept
    {
        const auto& side = *call.side;
        for (std::size_t c = 0; c < 2; ++c)
            if (side.out[c] != side.in[c])
                std::copy_n (side.in[c], call.count, side.out[c]);
        lanes (side.out[0], side.out[1], (int) call.count, side.taps, *side.states[0], *side.states[1], nullptr);
    }

#if defined(__AVX__)
    // Sample k of the four lines in lanes 0 to 3 of a vector of doubles, from and to the turned
    // rows of eight samples (sample k of every line in the lower half of turned[k % 4], sample
    // k + 4 in the upper). AVX's four lanes do this with a conversion each way per sample.
    struct FourLanes
    {
        typedef double Lanes __attribute__ ((vector_size (32)));
        static constexpr bool mixesSixteen = false;

        static void widen (const __m256 (&turned)[4], Lanes (&x)[8]) noexcept
        {
            for (std::size_t k = 0; k < 4; ++k)
            {
                x[k] = _mm256_cvtps_pd (_mm256_castps256_ps128 (turned[k]));
                x[k + 4] = _mm256_cvtps_pd (_mm256_extractf128_ps (turned[k], 1));
            }
        }

        static void narrow (const Lanes (&y)[8], __m256 (&turned)[4]) noexcept
        {
            for (std::size_t k = 0; k < 4; ++k)
                turned[k] = _mm256_set_m128 (_mm256_cvtpd_ps (y[k + 4]), _mm256_cvtpd_ps (y[k]));
        }
    };

#if defined(__AVX512F__)
    // The same in the lower half of AVX-512's eight lanes, the upper half carrying along sample
    // k + 4, whose results are left unused: an eight-lane operation costs what a four-lane one
    // does here, the registers are twice as many (none of the taps or memory has to leave them),
    // and one conversion each way serves two samples.
    struct EightLanes
    {
        typedef double Lanes __attribute__ ((vector_size (64)));
        // Two steps' samples are mixed in one register of sixteen.
        static constexpr bool mixesSixteen = true;
        using Wide = xsimd::batch<float, xsimd::avx512f>;

        static Wide join (__m256 lower, __m256 upper) noexcept
        {
            return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_castps_pd (lower)), _mm256_castps_pd (upper), 1));
        }

        static void widen (const __m256 (&turned)[4], Lanes (&x)[8]) noexcept
        {
            for (std::size_t k = 0; k < 4; ++k)
            {
                x[k] = _mm512_cvtps_pd (turned[k]);
                x[k + 4] = _mm512_shuffle_f64x2 (x[k], x[k], 0x4e);
            }
        }

        static void narrow (const Lanes (&y)[8], __m256 (&turned)[4]) noexcept
        {
            for (std::size_t k = 0; k < 4; ++k)
                turned[k] = _mm512_cvtpd_ps (_mm512_shuffle_f64x2 (y[k], y[k + 4], 0x44));
        }

        // With a side section in lanes 4 and 5: its left and right samples k in the third
        // quarter of x[k] (the fourth repeats it), taken from and given back as eight in a row.
        static void widen (const __m256 (&turned)[4], __m256 left, __m256 right, Lanes (&x)[8]) noexcept
        {
            // Quarters: the pairs of samples 0, 1, 4 and 5 (early), 2, 3, 6 and 7 (late).
            const __m512d early = _mm512_cvtps_pd (_mm256_unpacklo_ps (left, right));
            const __m512d late = _mm512_cvtps_pd (_mm256_unpackhi_ps (left, right));
            __m512d lines[4];
            for (std::size_t k = 0; k < 4; ++k)
                lines[k] = _mm512_cvtps_pd (turned[k]);
            x[0] = _mm512_shuffle_f64x2 (lines[0], early, 0x04);
            x[1] = _mm512_shuffle_f64x2 (lines[1], early, 0x54);
            x[2] = _mm512_shuffle_f64x2 (lines[2], late, 0x04);
            x[3] = _mm512_shuffle_f64x2 (lines[3], late, 0x54);
            x[4] = _mm512_shuffle_f64x2 (lines[0], early, 0xae);
            x[5] = _mm512_shuffle_f64x2 (lines[1], early, 0xfe);
            x[6] = _mm512_shuffle_f64x2 (lines[2], late, 0xae);
            x[7] = _mm512_shuffle_f64x2 (lines[3], late, 0xfe);
        }

        static void narrow (const Lanes (&y)[8], __m256 (&turned)[4], __m256& left, __m256& right) noexcept
        {
            narrow (y, turned);
            const auto pairsOf = [] (const Lanes& a, const Lanes& b, const Lanes& c, const Lanes& d) {
                return _mm512_cvtpd_ps (_mm512_shuffle_f64x2 (_mm512_shuffle_f64x2 (a, b, 0xaa), _mm512_shuffle_f64x2 (c, d, 0xaa), 0x88));
            };
            const __m256 early = pairsOf (y[0], y[1], y[4], y[5]), late = pairsOf (y[2], y[3], y[6], y[7]);
            left = _mm256_shuffle_ps (early, late, 0x88);
            right = _mm256_shuffle_ps (early, late, 0xdd);
        }
    };
#endif

    // The four damping low-passes, one line per lane, then the side section's channels (lanes
    // past those filter nothing).
    template <class Lanes>
    Steps<Lanes> dampingSteps (const VectorKit::BiquadTaps (&taps)[4], const KeltroDSP::Reverb::SideSection* side) noexcept
    {
        const auto lanes = [&taps, side] (auto value) {
            Lanes all {};
            for (std::size_t j = 0; j < 4; ++j)
                all[j] = value (taps[j]);
            if constexpr (sizeof (Lanes) > 4 * sizeof (double))
                if (side != nullptr)
                    all[4] = all[5] = value (side->taps);
            return all;
        };
        Steps<Lanes> steps;
        steps.b0 = lanes ([] (const VectorKit::BiquadTaps& t) { return (double) t.b0; });
        steps.b1 = lanes ([] (const VectorKit::BiquadTaps& t) { return (double) t.b1; });
        steps.b2 = lanes ([] (const VectorKit::BiquadTaps& t) { return (double) t.b2; });
        steps.onPrevious = lanes ([] (const VectorKit::BiquadTaps& t) { return (double) t.a1; });
        steps.onOlder = lanes ([] (const VectorKit::BiquadTaps& t) { return (double) t.a2; });
        steps.firstA = -steps.onPrevious;
        steps.olderA = -steps.onOlder;
        steps.olderB = steps.onPrevious * steps.onOlder;
        steps.previousB = steps.onPrevious * steps.onPrevious - steps.onOlder;
        return steps;
    }

    // The network's step eight samples at a time: the four lines' delayed samples are turned so
    // that each sample's four lines share a register, low-passed there in pairs of samples, turned
    // back and mixed eight samples a line at a time, all in registers. The low-passes take
    // exactly the steps of VectorKit::biquad (as biquadTogether's lanes do) and the mix those of
    // mixSamples, so every sample is what the portable step gives.
    // With `withSide` the side section runs in lanes 4 and 5 (Layout must have them).
    template <class Layout, bool withSide>
    void dampAndMixEights (const KeltroDSP::Reverb::Mix& call) noexcept
    {
        using Lanes = typename Layout::Lanes;
        using Samples = xsimd::batch<float, xsimd::avx2>;
        const std::size_t n = call.count;
        const KeltroDSP::Reverb::SideSection* side = withSide ? call.side : nullptr;
        Steps<Lanes> steps = dampingSteps<Lanes> (call.dampingTaps, side);
        Lanes s1 {}, s2 {};
        for (std::size_t j = 0; j < 4; ++j)
        {
            s1[j] = call.dampingStates[j]->s1;
            s2[j] = call.dampingStates[j]->s2;
        }
        if constexpr (withSide)
            for (std::size_t c = 0; c < 2; ++c)
            {
                s1[4 + c] = side->states[c]->s1;
                s2[4 + c] = side->states[c]->s2;
            }

        // Sample pairs k, k + 1 of x through the low-passes into y; the call's first pair starts
        // from the memory between calls.
        bool started = false;
        const auto pair = [&] (const Lanes* x, Lanes* y) {
            if (started)
                steps.two (x[0], x[1], y[0], y[1]);
            else
            {
                y[0] = steps.first (x[0], s1);
                y[1] = steps.second (x[1], s2);
                started = true;
            }
        };

        // Eight samples of the lines' delayed blocks (rows, turned on the way) through the
        // low-passes (and the side section, its samples loaded and stored here) into lowPassed.
        const auto dampEight = [&] (std::size_t at, const __m256 (&rows)[4], __m256 (&lowPassed)[4]) {
            const __m256 low01 = _mm256_unpacklo_ps (rows[0], rows[1]), high01 = _mm256_unpackhi_ps (rows[0], rows[1]);
            const __m256 low23 = _mm256_unpacklo_ps (rows[2], rows[3]), high23 = _mm256_unpackhi_ps (rows[2], rows[3]);
            const __m256 turned[4] { _mm256_shuffle_ps (low01, low23, 0x44), _mm256_shuffle_ps (low01, low23, 0xee),
                                     _mm256_shuffle_ps (high01, high23, 0x44), _mm256_shuffle_ps (high01, high23, 0xee) };
            Lanes x[8], y[8];
            if constexpr (withSide)
                Layout::widen (turned, _mm256_loadu_ps (side->in[0] + at), _mm256_loadu_ps (side->in[1] + at), x);
            else
                Layout::widen (turned, x);
            for (std::size_t k = 0; k < 8; k += 2)
                pair (x + k, y + k);

            __m256 back[4];
            if constexpr (withSide)
            {
                __m256 sideLeft, sideRight;
                Layout::narrow (y, back, sideLeft, sideRight);
                _mm256_storeu_ps (side->out[0] + at, sideLeft);
                _mm256_storeu_ps (side->out[1] + at, sideRight);
            }
            else
                Layout::narrow (y, back);
            const __m256 backLow01 = _mm256_unpacklo_ps (back[0], back[1]), backHigh01 = _mm256_unpackhi_ps (back[0], back[1]);
            const __m256 backLow23 = _mm256_unpacklo_ps (back[2], back[3]), backHigh23 = _mm256_unpackhi_ps (back[2], back[3]);
            lowPassed[0] = _mm256_shuffle_ps (backLow01, backLow23, 0x44);
            lowPassed[1] = _mm256_shuffle_ps (backLow01, backLow23, 0xee);
            lowPassed[2] = _mm256_shuffle_ps (backHigh01, backHigh23, 0x44);
            lowPassed[3] = _mm256_shuffle_ps (backHigh01, backHigh23, 0xee);
        };
        const auto loadRows = [&call] (std::size_t at, __m256 (&rows)[4]) {
            for (std::size_t j = 0; j < 4; ++j)
                rows[j] = _mm256_loadu_ps (call.delayed[j] + at);
        };

        std::size_t i = 0;
        if constexpr (Layout::mixesSixteen)
            for (; i + 16 <= n; i += 16)
            {
                // Two steps of the low-passes, then one mix of sixteen samples.
                using Wide = typename Layout::Wide;
                __m256 rows[2][4], lowPassed[2][4];
                for (std::size_t h = 0; h < 2; ++h)
                {
                    loadRows (i + 8 * h, rows[h]);
                    dampEight (i + 8 * h, rows[h], lowPassed[h]);
                }
                Wide line[4], low[4];
                for (std::size_t j = 0; j < 4; ++j)
                {
                    line[j] = Layout::join (rows[0][j], rows[1][j]);
                    low[j] = Layout::join (lowPassed[0][j], lowPassed[1][j]);
                }
                mixBatchAt (call, i, line, low);
            }
        for (; i + 8 <= n; i += 8)
        {
            __m256 rows[4], lowPassed[4];
            loadRows (i, rows);
            dampEight (i, rows, lowPassed);
            Samples line[4] { rows[0], rows[1], rows[2], rows[3] };
            const Samples low[4] { lowPassed[0], lowPassed[1], lowPassed[2], lowPassed[3] };
            mixBatchAt (call, i, line, low);
        }

        // The last few samples in pairs and a last odd one, then mixed one by one.
        if (i < n)
        {
            const std::size_t left = n - i;
            Lanes x[8], y[8];
            for (std::size_t k = 0; k < left; ++k)
            {
                x[k] = Lanes {};
                for (std::size_t j = 0; j < 4; ++j)
                    x[k][j] = call.delayed[j][i + k];
                if constexpr (withSide)
                    for (std::size_t c = 0; c < 2; ++c)
                        x[k][4 + c] = side->in[c][i + k];
            }
            std::size_t k = 0;
            for (; k + 2 <= left; k += 2)
                pair (x + k, y + k);
            if (k < left)
                y[k] = started ? steps.one (x[k]) : steps.first (x[k], s1);
            for (k = 0; k < left; ++k)
            {
                float line[4] { call.delayed[0][i + k], call.delayed[1][i + k], call.delayed[2][i + k], call.delayed[3][i + k] };
                const float lowPassed[4] { (float) y[k][0], (float) y[k][1], (float) y[k][2], (float) y[k][3] };
                float l, r;
                mixSamples (line, lowPassed, call.dampingPercent[i + k] * 0.01f, call.gain[i + k], call.inLeft[i + k],
                            call.inRight[i + k], l, r);
                storeOutputs (call, i + k, l, r);
                for (std::size_t j = 0; j < 4; ++j)
                    call.lines[j][i + k] = line[j];
                if constexpr (withSide)
                    for (std::size_t c = 0; c < 2; ++c)
                        side->out[c][i + k] = (float) y[k][4 + c];
            }
        }

        // The memory for the next call, as biquad leaves it: a call of one sample kept the old s2.
        const Lanes nextS1 = n == 1 ? steps.b1 * steps.xPrevious - steps.onPrevious * steps.yPrevious + s2
                                    : steps.b1 * steps.xPrevious - steps.onPrevious * steps.yPrevious
                                          + (steps.b2 * steps.xOlder - steps.onOlder * steps.yOlder);
        const Lanes nextS2 = steps.b2 * steps.xPrevious - steps.onOlder * steps.yPrevious;
        // As biquad: a decayed tail ends instead of creeping towards the subnormal range.
        const auto settled = [&] (std::size_t lane) {
            const auto clear = [] (double s) { return std::fabs (s) < 1.0e-30 ? 0.0 : s; };
            return VectorKit::BiquadState { clear (nextS1[lane]), clear (nextS2[lane]) };
        };
        for (std::size_t j = 0; j < 4; ++j)
            *call.dampingStates[j] = settled (j);
        if constexpr (withSide)
            for (std::size_t c = 0; c < 2; ++c)
                *side->states[c] = settled (4 + c);
    }
#endif
}
