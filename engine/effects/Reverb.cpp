#include "engine/effects/Reverb.h"

#include "engine/vector/VectorKit.h"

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

        for (auto& entry : entries)
        {
            VectorKit::copy (entry.line->cutoff.get(), colour, n);
            VectorKit::multiplyConstant (entry.line->damping.get(), damping, 0.01f, n);
        }

        for (std::size_t offset = 0; offset < count; offset += chunkLimit)
            renderChunk (left, right, offset, std::min (chunkLimit, count - offset));
    }

    void Reverb::renderChunk (float* left, float* right, std::size_t offset, std::size_t count)
    {
        const int n = (int) count;
        float* o[4];
        float* h[4];
        float* in[4];
        for (std::size_t j = 0; j < 4; ++j)
        {
            o[j] = lineOutputs[j].get() + offset;
            h[j] = sums[j].get() + offset;
            in[j] = lineInputs[j].get() + offset;
        }

        const float* inLeft = left + offset;
        const float* inRight = mono ? inLeft : right + offset;
        const float* gain = loopGain.get() + offset;

        for (std::size_t j = 0; j < 4; ++j)
        {
            auto& entry = entries[j];
            entry.line->readTap (entry.delayMs * 0.001f * (float) sampleRate, o[j], 0, count);
            entry.line->processFeedback (o[j], count, 0, offset);
            VectorKit::multiply (o[j], o[j], gain, n);
        }

        VectorKit::add (o[0], o[0], inLeft, n);
        VectorKit::add (o[1], o[1], inRight, n);

        VectorKit::add (h[0], o[0], o[1], n);
        VectorKit::subtract (h[1], o[0], o[1], n);
        VectorKit::add (h[2], o[2], o[3], n);
        VectorKit::subtract (h[3], o[2], o[3], n);

        // The inputs are spent, so the outputs may overwrite them.
        VectorKit::add (left + offset, o[0], o[2], n);
        VectorKit::multiplyConstant (left + offset, left + offset, outputGain, n);
        if (! mono)
        {
            VectorKit::add (right + offset, o[1], o[3], n);
            VectorKit::multiplyConstant (right + offset, right + offset, outputGain, n);
        }

        VectorKit::add (in[0], h[0], h[2], n);
        VectorKit::add (in[1], h[1], h[3], n);
        VectorKit::subtract (in[2], h[0], h[2], n);
        VectorKit::subtract (in[3], h[1], h[3], n);
        for (std::size_t j = 0; j < 4; ++j)
            writeLine (j, in[j], count);
    }
}
