#include "engine/effects/SimpleReverb.h"

#include "engine/effects/EffectHelpers.h"
#include "engine/effects/StereoBiquad.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>

void SimpleReverb::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    dryWet.prepare (newNumChannels, newSampleRate);
    dryWet.fullLevelAtCentre = true;
    dryWet.curvedGains = false;
    reverb.prepare (newNumChannels, newSampleRate);
    preDelay.prepare (newNumChannels, newSampleRate);
    lowCut.prepare (newNumChannels, newSampleRate);
    lowCut.maxBlockSize = WorkBuffer::capacity;
    lowCutLanes = StereoBiquad::sectionLanesFor (FmLaneKernel::InstructionSet::avx512);
}

void SimpleReverb::reset()
{
    lowCut.reset();
    reverb.reset();
    preDelay.reset();
}

void SimpleReverb::process (float*, std::size_t, std::size_t, const SimpleReverbParameters&)
{
}

void SimpleReverb::setDiscreteParameter (int id, float value) noexcept
{
    if (id == stateId)
        enabled = switchIsOn (value);
}

bool SimpleReverb::isIdle() const noexcept
{
    return enabled ? sleep.isAsleep() : ! previousEnabled;
}

void SimpleReverb::skip (const BlockParameter& length)
{
    if (enabled)
        reverb.skipBlock (*firstSample (length));
}

void SimpleReverb::processChannels (std::span<float* const> channels, std::size_t count, const SimpleReverbParameters& parameters)
{
    if (! followSwitch (*this, enabled, previousEnabled) || ! preDelay.isPrepared())
        return;

    const std::size_t used = std::min ({ channels.size(), (std::size_t) std::max (numChannels, 0), std::size_t { 2 } });
    if (used == 0 || count == 0)
        return;

    const auto active = channels.first (used);
    const bool holdsSound = ! (preDelay.holdsSilence (EffectSleep::settleSamples) && reverb.holdsSilence (EffectSleep::settleSamples));
    if (sleep.sleepsThrough (active, count, holdsSound))
    {
        skip (parameters.length);
        return;
    }

    const int n = (int) count;
    const float* preDelayMs = slotSamples (parameters.preDelay, constantSlots[0].get(), count);
    const float* length = slotSamples (parameters.length, constantSlots[1].get(), count);
    const float* mix = slotSamples (parameters.mix, constantSlots[2].get(), count);
    const float* colour = slotSamples (parameters.colour, constantSlots[3].get(), count);

    BiquadFilterParameters lowCutSettings;
    lowCutSettings.frequency = parameters.lowCut;
    lowCutSettings.resonance.setConstant (-3.0f);
    lowCutSettings.gain.setConstant (0.0f);

    // The pre-delay reads each chunk straight into the network's input before the chunk goes
    // in; a pre-delay that holds for the call (the usual case) is checked once, without a scan
    // where its slot holds by construction.
    const bool preDelayHolds = slotHolds (parameters.preDelay) || VectorKernels::allEqual (preDelayMs, count);
    float* seconds = preDelaySeconds.get();
    if (! preDelayHolds)
        VectorKit::multiplyConstant (seconds, preDelayMs, 0.001f, n);
    // Chunks as long as the pre-delay allows: a held one, usually the whole call.
    const float heldSeconds = preDelayMs[0] * 0.001f;
    const std::size_t chunkLength = std::max<std::size_t> (1, std::min (count, preDelayHolds ? preDelay.longestChunkAt (heldSeconds) : preDelay.longestChunk()));

    float* cut[2] { lowCutOutput[0].get(), lowCutOutput[1].get() };
    bool blended = false;
    if (used == 2 && preDelayHolds && chunkLength == count && ! BiquadFilter::followsEverySample (lowCutSettings)
        && reverb.takesSideSections())
    {
        // The whole call read from the pre-delay before anything is written: the network's step
        // runs the low cut beside its own low-passes, straight into the pre-delay's ring.
        KeltroDSP::Reverb::SideSection beside;
        beside.taps = lowCut.tapsFor (lowCutSettings.frequency.at (0), lowCutSettings.resonance.at (0), lowCutSettings.gain.at (0));
        float* slots[2] {};
        for (std::size_t c = 0; c < 2; ++c)
        {
            preDelay.readHeldDelay (heldSeconds, work[c].get(), c, count);
            slots[c] = preDelay.nextWrite (count, c);
            beside.in[c] = channels[c];
            beside.out[c] = slots[c] != nullptr ? slots[c] : cut[c];
            beside.states[c] = &lowCut.sectionState (0, c);
        }
        // A mix that holds is blended by the step too, straight into the channels.
        KeltroDSP::Reverb::HeldBlend blend { { channels[0], channels[1] }, 0.0f, 0.0f, wetGain };
        blended = dryWet.heldGains (mix, count, blend.dryGain, blend.wetGain, slotHolds (parameters.mix));
        reverb.renderBlock (work[0].get(), work[1].get(), count, length, colour, damping.get(), &beside, blended ? &blend : nullptr);
        for (std::size_t c = 0; c < 2; ++c)
        {
            if (slots[c] != nullptr)
                preDelay.finishWrite (count, c);
            else
                preDelay.writeBlock (cut[c], count, c);
        }
    }
    else
    {
        // A held pre-delay read whole before anything is written lets the low cut run in the
        // ring's next slots, where a contiguous stretch is free, instead of being copied there.
        const bool readFirst = preDelayHolds && chunkLength == count;
        float* target[2] { cut[0], cut[1] };
        if (readFirst)
            for (std::size_t c = 0; c < used; ++c)
            {
                preDelay.readHeldDelay (heldSeconds, work[c].get(), c, count);
                if (float* slot = preDelay.nextWrite (count, c))
                    target[c] = slot;
            }
        for (std::size_t c = 0; c < used; ++c)
            VectorKit::copy (target[c], channels[c], n);
        StereoBiquad::process (lowCut, std::span<float* const> (target, used), count, 0, lowCutSettings, lowCutLanes, &lowCutResponse);
        if (readFirst)
            for (std::size_t c = 0; c < used; ++c)
            {
                if (target[c] != cut[c])
                    preDelay.finishWrite (count, c);
                else
                    preDelay.writeBlock (cut[c], count, c);
            }
        else
            for (std::size_t c = 0; c < used; ++c)
                for (std::size_t offset = 0; offset < count; offset += chunkLength)
                {
                    const std::size_t m = std::min (chunkLength, count - offset);
                    float* delayed = work[c].get() + offset;
                    if (preDelayHolds)
                        preDelay.readHeldDelay (heldSeconds, delayed, c, m);
                    else
                        preDelay.readDelayed (seconds + offset, delayed, c, m);
                    preDelay.writeBlock (cut[c] + offset, m, c);
                }

        // One channel feeds both network inputs, as a mono preparation does.
        if (used == 1)
            VectorKit::copy (work[1].get(), work[0].get(), n);

        reverb.renderBlock (work[0].get(), work[1].get(), count, length, colour, damping.get());
    }

    if (! blended)
        for (std::size_t c = 0; c < used; ++c)
            dryWet.process (channels[c], work[c].get(), channels[c], count, mix, wetGain, slotHolds (parameters.mix));
}
