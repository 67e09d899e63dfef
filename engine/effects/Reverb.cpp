/*
 * Runs the four-line feedback network block by block. prepare sizes the lines and picks the widest
 * step this CPU and build allow. renderBlock turns the length into a loop gain per sample, ramped
 * when it changes, and splits the block into chunks no longer than chunkLimit. renderChunk gathers
 * each line's delayed block and write target into a Mix, runs the step, then commits what it wrote
 * back to the rings. prepare must run first, since it sets the sample rate, mixer and chunkLimit.
 */
#include "engine/effects/Reverb.h"

#include "engine/effects/EffectSets.h"
#include "engine/effects/ReverbMixSteps.h"
#include "engine/effects/StereoBiquad.h"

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
        // The lines carry one network state whatever the channel count; stereo enters and leaves
        // only through the step's inputs and output taps.
        DelayGroup::prepare (1, newSampleRate);
        numChannels = newNumChannels;
        mono = newNumChannels == 1;
        loopGainStarted = false;
        heldLoopGain.forget();
        // Asks for AVX-512, so mixerFor falls back to AVX2 or the portable step where the CPU or
        // build lacks it; sideInSpareLanes follows the same choice.
        mixer = mixerFor (FmLaneKernel::InstructionSet::avx512);
        sideInSpareLanes = ILVEX_WIDEST_EFFECT_UNIT (FmLaneKernel::InstructionSet::avx512, true, false, false);

        const auto shortest = (double) *std::min_element (std::begin (lineDelaysMs), std::end (lineDelaysMs));
        // At 48 kHz the shortest delay, 58.6435 ms, is 2814.888 samples, truncated to 2814 and
        // less one, giving 2813; the max with 1 keeps renderBlock's chunk loop advancing.
        const int shortestSamples = (int) (shortest * 0.001 * newSampleRate) - 1;
        chunkLimit = (std::size_t) std::max (1, DelayLine::readOffset + shortestSamples);
    }

    float Reverb::loopGainFor (float lengthSeconds) noexcept
    {
        // A length of 0 (or less) decays at once.
        if (! (lengthSeconds > 0.0f))
            return 0.0f;
        const double longest = (double) lineDelaysMs[3] * 0.001;
        // The unnormalised 4 x 4 Hadamard mix doubles the level, hence the 0.5. For 2 s: 0.0861244
        // / 2 = 0.0431, and 0.001^0.0431 ≈ 0.743, giving a gain of about 0.371.
        return (float) (std::pow (0.001, longest / (double) lengthSeconds) * 0.5);
    }

    float Reverb::loopGainAt (float lengthSeconds) noexcept
    {
        // Both cached values start at 0, which is what loopGainFor (0) returns, so the cache
        // agrees with itself before its first miss.
        if (lengthSeconds != lastLength)
        {
            lastLength = lengthSeconds;
            lastLengthGain = loopGainFor (lengthSeconds);
        }
        return lastLengthGain;
    }

    void Reverb::writeLine (std::size_t lineIndex, const float* block, std::size_t count) noexcept
    {
        entries[lineIndex].line->writeBlock (block, count, 0);
    }

    void Reverb::skipBlock (float lengthSeconds) noexcept
    {
        previousLoopGain = loopGainAt (lengthSeconds);
        loopGainStarted = true;
        // The gain buffer may still hold an older ramp, so the next block at this gain must
        // rewrite it rather than trust the held fill.
        heldLoopGain.forget();
    }

    bool Reverb::holdsSilence (std::int64_t extraSamples) const noexcept
    {
        return std::all_of (entries.begin(), entries.end(), [extraSamples] (const Entry& entry) { return entry.line->holdsSilence (extraSamples); });
    }

    void Reverb::renderBlock (float* left, float* right, std::size_t count, const float* length, const float* colour,
                              const float* damping, const SideSection* side, const HeldBlend* blend)
    {
        if (count == 0)
            return;
        const int n = (int) count;

        const float target = loopGainAt (length[0]);
        // Only the first block after prepare starts at its target instead of ramping up from 0.
        if (! loopGainStarted)
        {
            previousLoopGain = target;
            loopGainStarted = true;
        }
        // A gain that holds is written once: later blocks at the same gain reuse what is there.
        if (target != previousLoopGain)
        {
            // Steps by (target - previous) / n per sample: 0.3 to 0.4 over 4 samples steps by
            // 0.025. The buffer then no longer holds one value.
            VectorKit::ramp (loopGain.get(), previousLoopGain, (target - previousLoopGain) / (float) n, n);
            heldLoopGain.forget();
        }
        else
            heldLoopGain.fill (loopGain.get(), target, count);
        previousLoopGain = target;

        colourHz = colour;
        dampingPercent = damping;

        for (std::size_t offset = 0; offset < count; offset += chunkLimit)
        {
            SideSection sideChunk;
            if (side != nullptr)
            {
                // Each chunk gets a copy with its channel pointers moved to the chunk's offset;
                // the caller's section is left as it was.
                sideChunk = *side;
                for (std::size_t c = 0; c < 2; ++c)
                {
                    sideChunk.in[c] += offset;
                    sideChunk.out[c] += offset;
                }
            }
            renderChunk (left, right, offset, std::min (chunkLimit, count - offset), side != nullptr ? &sideChunk : nullptr, blend);
        }
    }

    void Reverb::mixPortable (const Mix& call) noexcept
    {
        if (call.side != nullptr)
            runSide (StereoBiquad::section, call);
        VectorKit::BiquadSection sections[4];
        for (std::size_t j = 0; j < 4; ++j)
            sections[j] = { call.lowPassed[j], call.delayed[j], call.dampingTaps[j], call.dampingStates[j] };
        VectorKit::biquadTogether (sections, 4, (int) call.count);
        mixBatches<VectorKernels::Batch> (call);
    }

    Reverb::Mixer Reverb::mixerFor (FmLaneKernel::InstructionSet set) noexcept
    {
        return ILVEX_WIDEST_EFFECT_UNIT (set, mixAvx512, mixAvx2, mixPortable);
    }

    void Reverb::renderChunk (float* left, float* right, std::size_t offset, std::size_t count, const SideSection* side,
                              const HeldBlend* blend)
    {
        // The lines' delayed blocks are read, and the blocks they write back written, where they
        // lie in the rings. A ring holds more than its line's delay and a chunk beyond it, so a
        // chunk's writes never reach the stretch it reads.
        static_assert (maxLineDelayMs - lineDelaysMs[3] > lineDelaysMs[0]);
        Mix call;
        bool linesInRing[4];
        for (std::size_t j = 0; j < 4; ++j)
        {
            auto& entry = entries[j];
            call.delayed[j] = entry.line->readTap (entry.delayMs * 0.001f * (float) sampleRate, lineOutputs[j].get(), 0, count);
            // Null means the write stretch wraps the ring, so the step writes into lineOutputs[j]
            // and writeLine copies it in afterwards; that buffer may also be the delayed block,
            // which Mix allows.
            call.lines[j] = entry.line->nextWrite (count, 0);
            linesInRing[j] = call.lines[j] != nullptr;
            if (! linesInRing[j])
                call.lines[j] = lineOutputs[j].get();
            call.lowPassed[j] = lowPassedLines[j].get();
            // The low-pass taps follow colour and resonance at the chunk's first sample only.
            call.dampingTaps[j] = entry.line->dampingTaps (colourHz[offset], entry.line->resonance[offset]);
            call.dampingStates[j] = &entry.line->dampingState (0);
        }
        call.dampingPercent = dampingPercent + offset;
        call.gain = loopGain.get() + offset;
        call.inLeft = left + offset;
        call.inRight = mono ? call.inLeft : right + offset;
        call.outLeft = (blend != nullptr ? blend->dry[0] : left) + offset;
        // A mono network's right output goes to a scratch buffer nobody reads.
        call.outRight = mono ? unheardRight.get() : (blend != nullptr ? blend->dry[1] : right) + offset;
        if (blend != nullptr)
        {
            call.blendDry[0] = call.outLeft;
            call.blendDry[1] = call.outRight;
            call.dryGain = blend->dryGain;
            call.wetGain = blend->wetGain;
            call.wetLevel = blend->wetLevel;
        }
        call.count = count;
        call.side = side;
        mixer (call);

        // Commits the writes only after the step has filled them, so the next chunk's reads see
        // this chunk's output.
        for (std::size_t j = 0; j < 4; ++j)
        {
            if (linesInRing[j])
                entries[j].line->finishWrite (count, 0);
            else
                writeLine (j, call.lines[j], count);
        }
    }
}
