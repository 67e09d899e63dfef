#include "engine/effects/SimpleChorus.h"

#include "engine/effects/EffectHelpers.h"

#include "engine/blocks/BlockOperations.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>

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
    highPass.prepare (newNumChannels, newSampleRate);
    highPass.maxBlockSize = WorkBuffer::capacity;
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

    for (std::size_t c = 0; c < used.size(); ++c)
        process (used[c], count, c, parameters);
}

bool SimpleChorus::isIdle() const noexcept
{
    return enabled ? sleep.isAsleep() : ! previousEnabled;
}

void SimpleChorus::skip (std::size_t count, const BlockParameter& rate)
{
    if (! enabled)
        return;

    LfoInputs inputs;
    inputs.rate = firstSample (rate);
    lfo.skip (count, inputs);
}

void SimpleChorus::process (float* data, std::size_t count, std::size_t channel, const SimpleChorusParameters& parameters)
{
    if (! followSwitch (*this, enabled, previousEnabled) || ! line.isPrepared())
        return;

    const int n = (int) count;
    const float* time = slotSamples (parameters.time, constantSlots[0].get(), count);
    const float* rate = slotSamples (parameters.rate, constantSlots[1].get(), count);
    const float* feedback = slotSamples (parameters.feedback, constantSlots[2].get(), count);
    const float* depth = slotSamples (parameters.depth, constantSlots[3].get(), count);
    const float* mix = slotSamples (parameters.mix, constantSlots[4].get(), count);

    // Channel 1 runs half a cycle ahead of channel 0.
    VectorKit::fill (stereoPhase.get(), 0.5f * (float) channel, n);
    LfoInputs inputs;
    inputs.rate = rate;
    inputs.stereoPhase = stereoPhase.get();

    // Delay in seconds: time * (1 + lfo * depth * 0.002) ms.
    float* seconds = modulatedTime.get();
    lfo.render (seconds, count, channel, inputs, nullptr);
    for (std::size_t i = 0; i < count; ++i)
        seconds[i] = (seconds[i] * depth[i] * 0.002f + 1.0f) * time[i] * 0.001f;

    BiquadFilterParameters highPassSettings;
    highPassSettings.frequency.setConstant (highPassFrequency);
    highPassSettings.resonance.setConstant (-3.0f);
    highPassSettings.gain.setConstant (0.0f);

    const std::size_t chunkLength = std::max<std::size_t> (1, std::min<std::size_t> (maxBlockSize, count));
    for (std::size_t offset = 0; offset < count; offset += chunkLength)
    {
        const std::size_t m = std::min (chunkLength, count - offset);
        float* wet = delayed.get() + offset;
        float* x = toWrite.get() + offset;

        line.readDelayed (seconds + offset, wet, channel, m);
        highPass.process (wet, m, channel, highPassSettings);
        multiplyAdd (wet, feedback + offset, data + offset, x, m);
        line.writeBlock (x, m, channel);
    }

    dryWet.process (data, delayed.get(), data, count, mix);
}
