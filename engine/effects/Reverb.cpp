#include "engine/effects/Reverb.h"

#include "engine/effects/TwoLaneBiquad.h"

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
        heldLoopGain.forget();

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
        heldLoopGain.forget();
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
        // A gain that holds is written once: later blocks at the same gain reuse what is there.
        if (target != previousLoopGain)
        {
            VectorKit::ramp (loopGain.get(), previousLoopGain, (target - previousLoopGain) / (float) n, n);
            heldLoopGain.forget();
        }
        else
            heldLoopGain.fill (loopGain.get(), target, count);
        previousLoopGain = target;

        colourHz = colour;
        dampingPercent = damping;

        for (std::size_t offset = 0; offset < count; offset += chunkLimit)
            renderChunk (left, right, offset, std::min (chunkLimit, count - offset));
    }

    namespace
    {
        // Samples side by side, for the steps that treat every sample alike.
        using Samples = VectorKernels::Batch;

        // The damping low-passes of a window of the chunk, lines 0 and 1 in one section's lanes
        // and lines 2 and 3 in the other's, both sections in one pass so their recursions
        // overlap: `lines` (each at the window's start) in, `lowPassed` out. The sections' call is
        // the whole chunk (`total` samples), the window starts at `start`; windows have an even
        // length, so only the last can end on a lone sample.
        void lowPassWindow (const float* const (&lines)[4], float* const (&lowPassed)[4], TwoLaneBiquad::Section (&sections)[2],
                            std::size_t start, std::size_t count, std::size_t total) noexcept
        {
            using namespace TwoLaneBiquad;
            const int m = (int) count;
            int i = 0;
            const auto each = [&] (int at, auto step)
            {
                for (std::size_t p = 0; p < 2; ++p)
                    store (step (sections[p], samplesAt (lines[2 * p], lines[2 * p + 1], at)), lowPassed[2 * p],
                           lowPassed[2 * p + 1], at);
            };

            if (start == 0)
            {
                each (i++, [] (Section& s, const Pair& x) { return s.first (x); });
                if (total >= 2)
                    each (i++, [] (Section& s, const Pair& x) { return s.second (x); });
            }
            for (; i + 1 < m; i += 2)
                for (std::size_t p = 0; p < 2; ++p)
                {
                    Pair xa, xb;
                    loadTwo (lines[2 * p], lines[2 * p + 1], i, xa, xb);
                    sections[p].two (xa, xb, xa, xb);
                    storeTwo (xa, xb, lowPassed[2 * p], lowPassed[2 * p + 1], i);
                }
            if (i < m)
                each (i, [] (Section& s, const Pair& x) { return s.one (x); });
        }

        // Damping (y = x + damping * (LP(x) - x)), loop gain, inputs, output taps and the
        // Hadamard mix for one sample or a batch of them; the lines take what they write back.
        template <typename Value>
        void mix (Value (&line)[4], const Value (&lowPassed)[4], const Value& damping, const Value& gain, const Value& inLeft,
                  const Value& inRight, Value& outLeft, Value& outRight) noexcept
        {
            for (std::size_t j = 0; j < 4; ++j)
                line[j] = line[j] + (lowPassed[j] - line[j]) * damping;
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
        VectorKit::BiquadTaps taps[4];
        for (std::size_t j = 0; j < 4; ++j)
        {
            auto& entry = entries[j];
            lines[j] = lineOutputs[j].get();
            entry.line->readTap (entry.delayMs * 0.001f * (float) sampleRate, lines[j], 0, count);
            taps[j] = entry.line->dampingTaps (colourHz[offset], entry.line->resonance[offset]);
        }

        TwoLaneBiquad::Section sections[2] { { taps[0], taps[1], entries[0].line->dampingState (0), entries[1].line->dampingState (0) },
                                             { taps[2], taps[3], entries[2].line->dampingState (0), entries[3].line->dampingState (0) } };

        const float* inLeft = left + offset;
        const float* inRight = mono ? inLeft : right + offset;
        const float* gain = loopGain.get() + offset;
        const float* dampingAt = dampingPercent + offset;
        float* outLeft = left + offset;
        float* outRight = mono ? unheardRight.get() : right + offset;

        // Window by window: the lines' low-passes, the one step that runs sample after sample,
        // then everything else several samples per instruction. Each line's buffer takes the
        // block it writes back.
        constexpr std::size_t window = 64;
        alignas (64) float lowPassedStore[4][window];
        float* const lowPassed[4] { lowPassedStore[0], lowPassedStore[1], lowPassedStore[2], lowPassedStore[3] };
        for (std::size_t start = 0; start < count; start += window)
        {
            const std::size_t m = std::min (window, count - start);
            const float* const windowLines[4] { lines[0] + start, lines[1] + start, lines[2] + start, lines[3] + start };
            lowPassWindow (windowLines, lowPassed, sections, start, m, count);

            std::size_t i = 0;
            for (; i + Samples::size <= m; i += Samples::size)
            {
                const std::size_t at = start + i;
                Samples line[4], low[4];
                for (std::size_t j = 0; j < 4; ++j)
                {
                    line[j] = Samples::load_unaligned (lines[j] + at);
                    low[j] = Samples::load_aligned (lowPassed[j] + i);
                }
                Samples l, r;
                mix (line, low, Samples::load_unaligned (dampingAt + at) * Samples (0.01f), Samples::load_unaligned (gain + at),
                     Samples::load_unaligned (inLeft + at), Samples::load_unaligned (inRight + at), l, r);
                l.store_unaligned (outLeft + at);
                r.store_unaligned (outRight + at);
                for (std::size_t j = 0; j < 4; ++j)
                    line[j].store_unaligned (lines[j] + at);
            }
            for (; i < m; ++i)
            {
                const std::size_t at = start + i;
                float line[4] { lines[0][at], lines[1][at], lines[2][at], lines[3][at] };
                const float low[4] { lowPassed[0][i], lowPassed[1][i], lowPassed[2][i], lowPassed[3][i] };
                mix (line, low, dampingAt[at] * 0.01f, gain[at], inLeft[at], inRight[at], outLeft[at], outRight[at]);
                for (std::size_t j = 0; j < 4; ++j)
                    lines[j][at] = line[j];
            }
        }

        for (auto& section : sections)
            section.finish (count == 1);
        for (std::size_t j = 0; j < 4; ++j)
            writeLine (j, lines[j], count);
    }
}
