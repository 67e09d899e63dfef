#include "engine/effects/Reverb.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>

namespace KeltroDSP
{
    Reverb::Reverb()
        : DelayGroup (maxLineDelayMs, { lineDelaysMs[0], lineDelaysMs[1], lineDelaysMs[2], lineDelaysMs[3] })
    {
    }

    void Reverb::prepare (int newNumChannels, double newSampleRate)
    {
        DelayGroup::prepare (1, newSampleRate);
        numChannels = newNumChannels;
        mono = newNumChannels == 1;
        loopGainStarted = false;

        const auto shortest = (double) *std::min_element (std::begin (lineDelaysMs), std::end (lineDelaysMs));
        const int shortestSamples = (int) (shortest * 0.001 * newSampleRate) - 1;
        chunkLimit = (std::size_t) std::max (1, DelayLine::readOffset + shortestSamples);
    }

    float Reverb::loopGainFor (float lengthSeconds) noexcept
    {
        // A length of 0 (or less) decays at once.
        if (! (lengthSeconds > 0.0f))
            return 0.0f;
        const double longest = (double) lineDelaysMs[3] * 0.001;
        return (float) (std::pow (0.001, longest / (double) lengthSeconds) * 0.5);
    }

    void Reverb::writeLine (std::size_t lineIndex, const float* block, std::size_t count) noexcept
    {
        entries[lineIndex].line->writeBlock (block, count, 0);
    }

    void Reverb::skipBlock (float lengthSeconds) noexcept
    {
        previousLoopGain = loopGainFor (lengthSeconds);
        loopGainStarted = true;
    }

    bool Reverb::holdsSilence (std::int64_t extraSamples) const noexcept
    {
        return std::all_of (entries.begin(), entries.end(), [extraSamples] (const Entry& entry)
                            { return entry.line->holdsSilence (extraSamples); });
    }

    void Reverb::renderBlock (float* left, float* right, std::size_t count, const float* length, const float* colour,
                              const float* damping)
    {
        if (count == 0)
            return;
        const int n = (int) count;

        const float target = loopGainFor (length[0]);
        if (! loopGainStarted)
        {
            previousLoopGain = target;
            loopGainStarted = true;
        }
        if (target == previousLoopGain)
            VectorKit::fill (loopGain.get(), target, n);
        else
            VectorKit::ramp (loopGain.get(), previousLoopGain, (target - previousLoopGain) / (float) n, n);
        previousLoopGain = target;

        colourHz = colour;
        dampingPercent = damping;

        for (std::size_t offset = 0; offset < count; offset += chunkLimit)
            renderChunk (left, right, offset, std::min (chunkLimit, count - offset));
    }

    namespace
    {
        // The four lines side by side, one lane each; the damping low-passes run in double
        // precision, two lines per pair.
        using Lines = xsimd::make_sized_batch_t<float, 4>;
        using LinePair = xsimd::make_sized_batch_t<double, 2>;
        // Samples side by side, for the steps that treat every sample alike.
        using Samples = VectorKernels::Batch;

        template <typename Batch, typename... Values>
        Batch lanes (Values... values) noexcept
        {
            static_assert (sizeof...(Values) == Batch::size);
            alignas (16) const typename Batch::value_type array[] { (typename Batch::value_type) values... };
            return Batch::load_aligned (array);
        }

        LinePair pairOf (const double* values, std::size_t first) noexcept
        {
            return LinePair::load_unaligned (values + first);
        }

        void widen (const Lines& x, LinePair& low, LinePair& high) noexcept
        {
#if XSIMD_WITH_SSE2
            low = _mm_cvtps_pd (x);
            high = _mm_cvtps_pd (_mm_movehl_ps (x, x));
#else
            alignas (16) float lane[4];
            x.store_aligned (lane);
            low = lanes<LinePair> (lane[0], lane[1]);
            high = lanes<LinePair> (lane[2], lane[3]);
#endif
        }

        Lines narrow (const LinePair& low, const LinePair& high) noexcept
        {
#if XSIMD_WITH_SSE2
            return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
#else
            alignas (16) double lane[4];
            low.store_aligned (lane);
            high.store_aligned (lane + 2);
            return lanes<Lines> (lane[0], lane[1], lane[2], lane[3]);
#endif
        }

        struct DampingPair
        {
            LinePair b0, b1, b2, a1, a2, s1, s2;

            LinePair process (const LinePair& x) noexcept
            {
                const auto y = b0 * x + s1;
                s1 = b1 * x - a1 * y + s2;
                s2 = b2 * x - a2 * y;
                return y;
            }
        };

        // One sample of the four lines damped: y = x + damping * (LP(x) - x).
        Lines damp (const Lines& x, DampingPair (&pairs)[2], float dampingPercent) noexcept
        {
            LinePair low, high;
            widen (x, low, high);
            const auto lowPassed = narrow (pairs[0].process (low), pairs[1].process (high));
            return x + (lowPassed - x) * Lines (dampingPercent * 0.01f);
        }

        // Loop gain, inputs, output taps and the Hadamard mix for one sample or a batch of them;
        // the lines take what they write back.
        template <typename Value>
        void mix (Value (&line)[4], const Value& gain, const Value& inLeft, const Value& inRight, Value& outLeft,
                  Value& outRight) noexcept
        {
            const Value o0 = line[0] * gain + inLeft, o1 = line[1] * gain + inRight;
            const Value o2 = line[2] * gain, o3 = line[3] * gain;
            outLeft = (o0 + o2) * Value (Reverb::outputGain);
            outRight = (o1 + o3) * Value (Reverb::outputGain);

            const Value h0 = o0 + o1, h1 = o0 - o1, h2 = o2 + o3, h3 = o2 - o3;
            line[0] = h0 + h2;
            line[1] = h1 + h3;
            line[2] = h0 - h2;
            line[3] = h1 - h3;
        }
    }

    void Reverb::renderChunk (float* left, float* right, std::size_t offset, std::size_t count)
    {
        float* lines[4];
        double taps[5][4];
        alignas (16) double memory[2][4];
        for (std::size_t j = 0; j < 4; ++j)
        {
            auto& entry = entries[j];
            lines[j] = lineOutputs[j].get();
            entry.line->readTap (entry.delayMs * 0.001f * (float) sampleRate, lines[j], 0, count);

            const auto t = entry.line->dampingTaps (colourHz[offset], entry.line->resonance[offset]);
            taps[0][j] = t.b0;
            taps[1][j] = t.b1;
            taps[2][j] = t.b2;
            taps[3][j] = t.a1;
            taps[4][j] = t.a2;
            const auto& state = entry.line->dampingState (0);
            memory[0][j] = state.s1;
            memory[1][j] = state.s2;
        }

        DampingPair pairs[2];
        for (std::size_t p = 0; p < 2; ++p)
        {
            const std::size_t first = 2 * p;
            pairs[p] = { pairOf (taps[0], first), pairOf (taps[1], first), pairOf (taps[2], first),
                         pairOf (taps[3], first), pairOf (taps[4], first), pairOf (memory[0], first),
                         pairOf (memory[1], first) };
        }

        // First the damping, the one step that runs sample after sample: four samples of the
        // four lines at a time, turned so that each sample's lines share a batch.
        const float* dampingAt = dampingPercent + offset;
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4)
        {
            Lines x[4] { Lines::load_unaligned (lines[0] + i), Lines::load_unaligned (lines[1] + i),
                         Lines::load_unaligned (lines[2] + i), Lines::load_unaligned (lines[3] + i) };
            VectorKernels::transpose (x[0], x[1], x[2], x[3]);
            for (std::size_t k = 0; k < 4; ++k)
                x[k] = damp (x[k], pairs, dampingAt[i + k]);
            VectorKernels::transpose (x[0], x[1], x[2], x[3]);
            for (std::size_t j = 0; j < 4; ++j)
                x[j].store_unaligned (lines[j] + i);
        }
        for (; i < count; ++i)
        {
            alignas (16) float lane[4];
            damp (lanes<Lines> (lines[0][i], lines[1][i], lines[2][i], lines[3][i]), pairs, dampingAt[i]).store_aligned (lane);
            for (std::size_t j = 0; j < 4; ++j)
                lines[j][i] = lane[j];
        }

        // Then everything else, several samples per instruction; each line's buffer takes the
        // block it writes back.
        const float* inLeft = left + offset;
        const float* inRight = mono ? inLeft : right + offset;
        const float* gain = loopGain.get() + offset;
        float* outLeft = left + offset;
        float* outRight = mono ? unheardRight.get() : right + offset;

        i = 0;
        for (; i + Samples::size <= count; i += Samples::size)
        {
            Samples line[4];
            for (std::size_t j = 0; j < 4; ++j)
                line[j] = Samples::load_unaligned (lines[j] + i);
            Samples l, r;
            mix (line, Samples::load_unaligned (gain + i), Samples::load_unaligned (inLeft + i),
                 Samples::load_unaligned (inRight + i), l, r);
            l.store_unaligned (outLeft + i);
            r.store_unaligned (outRight + i);
            for (std::size_t j = 0; j < 4; ++j)
                line[j].store_unaligned (lines[j] + i);
        }
        for (; i < count; ++i)
        {
            float line[4] { lines[0][i], lines[1][i], lines[2][i], lines[3][i] };
            mix (line, gain[i], inLeft[i], inRight[i], outLeft[i], outRight[i]);
            for (std::size_t j = 0; j < 4; ++j)
                lines[j][i] = line[j];
        }

        // About -600 dB: a decaying tail ends instead of creeping towards subnormals.
        constexpr double silence = 1.0e-30;
        for (std::size_t p = 0; p < 2; ++p)
        {
            pairs[p].s1.store_aligned (memory[0] + 2 * p);
            pairs[p].s2.store_aligned (memory[1] + 2 * p);
        }
        for (std::size_t j = 0; j < 4; ++j)
        {
            auto& state = entries[j].line->dampingState (0);
            state.s1 = std::fabs (memory[0][j]) < silence ? 0.0 : memory[0][j];
            state.s2 = std::fabs (memory[1][j]) < silence ? 0.0 : memory[1][j];
            writeLine (j, lines[j], count);
        }
    }
}
