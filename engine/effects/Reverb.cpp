#include "engine/effects/Reverb.h"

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

        const float* inLeft = left + offset;
        const float* inRight = mono ? inLeft : right + offset;
        const float* gain = loopGain.get() + offset;
        const float* dampingAt = dampingPercent + offset;
        float* outLeft = left + offset;
        float* outRight = mono ? unheardRight.get() : right + offset;

        // Per sample: damp every line (y = x + damping * (LP(x) - x)), apply the loop gain, add
        // the inputs, tap the outputs and mix the lines back through the Hadamard matrix; each
        // line's output buffer takes the block it writes.
        const auto negateOdd = lanes<Lines> (1.0f, -1.0f, 1.0f, -1.0f);
        const auto negateHigh = lanes<Lines> (1.0f, 1.0f, -1.0f, -1.0f);
        alignas (16) float lane[4];
        alignas (16) double low[4];
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto x = lanes<Lines> (lines[0][i], lines[1][i], lines[2][i], lines[3][i]);
            x.store_aligned (lane);
            pairs[0].process (lanes<LinePair> (lane[0], lane[1])).store_aligned (low);
            pairs[1].process (lanes<LinePair> (lane[2], lane[3])).store_aligned (low + 2);
            const auto lowPassed = lanes<Lines> (low[0], low[1], low[2], low[3]);

            auto o = (x + (lowPassed - x) * Lines (dampingAt[i] * 0.01f)) * Lines (gain[i]);
            o += lanes<Lines> (inLeft[i], inRight[i], 0.0f, 0.0f);
            o.store_aligned (lane);

            outLeft[i] = (lane[0] + lane[2]) * outputGain;
            outRight[i] = (lane[1] + lane[3]) * outputGain;

            // h = (o0 + o1, o0 - o1, o2 + o3, o2 - o3); the lines take (h0 + h2, h1 + h3, h0 - h2, h1 - h3).
            const auto h = lanes<Lines> (lane[0], lane[0], lane[2], lane[2]) + lanes<Lines> (lane[1], lane[1], lane[3], lane[3]) * negateOdd;
            h.store_aligned (lane);
            const auto back = lanes<Lines> (lane[0], lane[1], lane[0], lane[1]) + lanes<Lines> (lane[2], lane[3], lane[2], lane[3]) * negateHigh;
            back.store_aligned (lane);
            for (std::size_t j = 0; j < 4; ++j)
                lines[j][i] = lane[j];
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
