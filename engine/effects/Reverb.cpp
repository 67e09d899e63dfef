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
        heldLoopGain.forget();
        dampingLanes = BiquadFilter::lanesFor (FmLaneKernel::InstructionSet::avx2);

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

        float* lowPassed[4];
        VectorKit::BiquadSection sections[4];
        for (std::size_t j = 0; j < 4; ++j)
        {
            lowPassed[j] = lowPassedLines[j].get();
            sections[j] = { lowPassed[j], lines[j], taps[j], &entries[j].line->dampingState (0) };
        }
        // The lines' low-passes, the one step that runs sample after sample, side by side.
        dampingLanes (sections, 4, (int) count);

        const float* inLeft = left + offset;
        const float* inRight = mono ? inLeft : right + offset;
        const float* gain = loopGain.get() + offset;
        const float* dampingAt = dampingPercent + offset;
        float* outLeft = left + offset;
        float* outRight = mono ? unheardRight.get() : right + offset;

        // Everything else several samples per instruction; each line's buffer takes the block it
        // writes back.
        std::size_t i = 0;
        for (; i + Samples::size <= count; i += Samples::size)
        {
            Samples line[4], low[4];
            for (std::size_t j = 0; j < 4; ++j)
            {
                line[j] = Samples::load_aligned (lines[j] + i);
                low[j] = Samples::load_aligned (lowPassed[j] + i);
            }
            Samples l, r;
            mix (line, low, Samples::load_unaligned (dampingAt + i) * Samples (0.01f), Samples::load_unaligned (gain + i),
                 Samples::load_unaligned (inLeft + i), Samples::load_unaligned (inRight + i), l, r);
            l.store_unaligned (outLeft + i);
            r.store_unaligned (outRight + i);
            for (std::size_t j = 0; j < 4; ++j)
                line[j].store_aligned (lines[j] + i);
        }
        for (; i < count; ++i)
        {
            float line[4] { lines[0][i], lines[1][i], lines[2][i], lines[3][i] };
            const float low[4] { lowPassed[0][i], lowPassed[1][i], lowPassed[2][i], lowPassed[3][i] };
            mix (line, low, dampingAt[i] * 0.01f, gain[i], inLeft[i], inRight[i], outLeft[i], outRight[i]);
            for (std::size_t j = 0; j < 4; ++j)
                lines[j][i] = line[j];
        }

        for (std::size_t j = 0; j < 4; ++j)
            writeLine (j, lines[j], count);
    }
}
