#include "engine/effects/SimpleChorus.h"

#include "engine/effects/EffectHelpers.h"
#include "engine/effects/SineFromSaw.h"
#include "engine/effects/StereoBiquad.h"

#include "engine/blocks/BlockOperations.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <limits>

SimpleChorus::SimpleChorus (RandomSource& random)
    : lfo (random)
{
}

void SimpleChorus::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    line.prepare (newNumChannels, newSampleRate);
    lfo.prepare (newNumChannels, newSampleRate);
    lfo.randomUpdate = false;
    // The LFO gives the phase, SineFromSaw the sine.
    sineFromPhases = SineFromSaw::forSet (FmLaneKernel::InstructionSet::avx512);
    lfo.waveform = Lfo::Waveform::risingSaw;
    highPass.prepare (newNumChannels, newSampleRate);
    highPass.maxBlockSize = WorkBuffer::capacity;
    highPassLanes = StereoBiquad::sectionLanesFor (FmLaneKernel::InstructionSet::avx512);
    passes = EffectPasses::forSet (FmLaneKernel::InstructionSet::avx512);
    dryWet.prepare (newNumChannels, newSampleRate);
    dryWet.fullLevelAtCentre = true;
    dryWet.curvedGains = false;
}

void SimpleChorus::reset()
{
    line.reset();
    highPass.reset();
}

void SimpleChorus::setDiscreteParameter (int id, float value) noexcept
{
    if (id == stateId)
        enabled = switchIsOn (value);
}

void SimpleChorus::processChannels (std::span<float* const> channels, std::size_t count, const SimpleChorusParameters& parameters)
{
    const auto used = preparedChannels (channels, numChannels);
    if (enabled && line.isPrepared() && sleep.sleepsThrough (used, count, ! line.holdsSilence (EffectSleep::settleSamples)))
    {
        skip (count, parameters.rate);
        return;
    }

    if (! followSwitch (*this, enabled, previousEnabled) || ! line.isPrepared())
        return;
    for (std::size_t first = 0; first < used.size(); first += 2)
        render (used.subspan (first, std::min<std::size_t> (2, used.size() - first)), count, first, parameters);
}

bool SimpleChorus::isIdle() const noexcept
{
    return enabled ? sleep.isAsleep() : ! previousEnabled;
}

void SimpleChorus::skip (std::size_t count, const BlockParameter& rate)
{
    if (enabled)
        skipLfo (lfo, count, rate);
}

void SimpleChorus::process (float* data, std::size_t count, std::size_t channel, const SimpleChorusParameters& parameters)
{
    if (followSwitch (*this, enabled, previousEnabled) && line.isPrepared())
        render (std::span<float* const> (&data, 1), count, channel, parameters);
}

void SimpleChorus::render (std::span<float* const> channels, std::size_t count, std::size_t firstChannel,
                           const SimpleChorusParameters& parameters)
{
    const float* time = slotSamples (parameters.time, constantSlots[0].get(), count);
    const float* feedback = slotSamples (parameters.feedback, constantSlots[1].get(), count);
    const float* depth = slotSamples (parameters.depth, constantSlots[2].get(), count);
    const float* mix = slotSamples (parameters.mix, constantSlots[3].get(), count);

    LfoInputs inputs;
    inputs.rate = firstSample (parameters.rate);
    float* delays[2] {};
    float* wet[2] {};
    float* written[2] {};
    float shortestDelay = std::numeric_limits<float>::max();
    bool delaysHold[2] {};
    for (std::size_t c = 0; c < channels.size(); ++c)
    {
        delays[c] = modulatedTime[c].get();
        wet[c] = delayed[c].get();
        written[c] = toWrite[c].get();
    }
    if (channels.size() == 2 && firstChannel == 0)
    {
        // Channel 1 runs half a cycle ahead of channel 0: its sine is channel 0's upside down,
        // so one pass over the sine gives both channels' delays.
        sineFromPhases (firstWave.get(), lfo.freePhases (count, 0, inputs), count);
        const auto fromPass = passes.chorusDelayPair (delays[0], delays[1], firstWave.get(), depth, time, count);
        for (std::size_t c = 0; c < 2; ++c)
        {
            shortestDelay = std::min (shortestDelay, fromPass.channel[c].shortest);
            delaysHold[c] = fromPass.channel[c].allEqual;
        }
    }
    else
        for (std::size_t c = 0; c < channels.size(); ++c)
        {
            const std::size_t channel = firstChannel + c;
            float* seconds = delays[c];

            // Channel 1's sine is channel 0's upside down, as above.
            const float* wave = firstWave.get();
            const float sign = channel == 1 ? -1.0f : 1.0f;
            if (channel != 1)
            {
                float* target = channel == 0 ? firstWave.get() : seconds;
                sineFromPhases (target, lfo.freePhases (count, channel, inputs), count);
                wave = target;
            }

            const auto fromPass = passes.chorusDelays (seconds, wave, sign, depth, time, count);
            shortestDelay = std::min (shortestDelay, fromPass.shortest);
            delaysHold[c] = fromPass.allEqual;
        }

    BiquadFilterParameters highPassSettings;
    highPassSettings.frequency.setConstant (highPassFrequency);
    highPassSettings.resonance.setConstant (-3.0f);
    highPassSettings.gain.setConstant (0.0f);

    // A mix that holds for the call is blended in the pass that feeds the line.
    float dryGain = 0.0f, wetGain = 0.0f;
    const bool mixHolds = heldMixGains (dryWet, parameters.mix, mix, count, dryGain, wetGain);

    // Both channels chunk by chunk, so that their high-passes run side by side, in chunks as long
    // as the block's delays allow (each costs a read, a filter pass and a write): usually one.
    const std::size_t chunkLength = std::max<std::size_t> (1, std::min (count, line.longestChunkAt (shortestDelay)));
    for (std::size_t offset = 0; offset < count; offset += chunkLength)
    {
        const std::size_t m = std::min (chunkLength, count - offset);
        float* wetChunk[2] { wet[0] + offset, wet[1] + offset };
        const auto chunk = std::span<float* const> (wetChunk, channels.size());

        // A chunk of the whole block takes what the delay pass found; a shorter one is scanned.
        for (std::size_t c = 0; c < channels.size(); ++c)
            if (m == count)
                line.readDelayed (delays[c], wetChunk[c], firstChannel + c, m, delaysHold[c]);
            else
                line.readDelayed (delays[c] + offset, wetChunk[c], firstChannel + c, m);
        StereoBiquad::process (highPass, chunk, m, firstChannel, highPassSettings, highPassLanes, &highPassResponse);
        // What goes back into the line is rendered in its ring where the stretch does not wrap
        // (the chunk has been read already).
        for (std::size_t c = 0; c < channels.size(); ++c)
        {
            float* slots = line.nextWrite (m, firstChannel + c);
            float* block = slots != nullptr ? slots : written[c] + offset;
            if (mixHolds)
                passes.feedAndBlend (wetChunk[c], feedback + offset, channels[c] + offset, block, m, dryGain, wetGain);
            else
                multiplyAdd (wetChunk[c], feedback + offset, channels[c] + offset, block, m);
            if (slots != nullptr)
                line.finishWrite (m, firstChannel + c);
            else
                line.writeBlock (block, m, firstChannel + c);
        }
    }

    if (! mixHolds)
        for (std::size_t c = 0; c < channels.size(); ++c)
            dryWet.process (channels[c], wet[c], channels[c], count, mix);
}
