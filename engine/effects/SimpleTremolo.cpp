#include "engine/effects/SimpleTremolo.h"

#include "engine/effects/EffectHelpers.h"
#include "engine/effects/SineFromSaw.h"

#include "engine/blocks/BlockOperations.h"

SimpleTremolo::SimpleTremolo (RandomSource& random)
    : lfo (random)
{
}

void SimpleTremolo::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    dryWet.prepare (newNumChannels, newSampleRate);
    dryWet.fullLevelAtCentre = false;
    lfo.prepare (newNumChannels, newSampleRate);
    lfo.smoothOutput = false;
    lfo.squareAmount = false;
    // The tremolo never plays the random wave, so it draws no random values.
    lfo.randomUpdate = false;
    // The LFO gives the phase, SineFromSaw the sine.
    sineFromPhases = SineFromSaw::forSet (FmLaneKernel::InstructionSet::avx512);
    passes = EffectPasses::forSet (FmLaneKernel::InstructionSet::avx512);
    lfo.waveform = Lfo::Waveform::risingSaw;
}

void SimpleTremolo::setDiscreteParameter (int id, float value) noexcept
{
    if (id == stateId)
        enabled = switchIsOn (value);
}

void SimpleTremolo::processChannels (std::span<float* const> channels, std::size_t count, const SimpleTremoloParameters& parameters)
{
    const auto used = preparedChannels (channels, numChannels);
    // Without memory of its own it needs nothing but a silent input to sleep.
    if (enabled && sleep.sleepsThrough (used, count, false))
    {
        skip (count, parameters.rate);
        return;
    }

    if (! enabled || used.empty())
        return;

    // Both channels share the phase and nothing shifts either, so channel 1's wave is channel
    // 0's: it is rendered once.
    const float* wave = renderWave (count, 0, parameters.rate);
    const float* amount = slotSamples (parameters.amount, constantSlots[1].get(), count);
    float dryGain = 0.0f, wetGain = 0.0f;
    if (heldMixGains (dryWet, parameters.amount, amount, count, dryGain, wetGain))
        passes.tremolo (used.data(), used.size(), wave, count, dryGain, wetGain);
    else
        for (float* data : used)
            apply (data, count, wave, amount);
}

bool SimpleTremolo::isIdle() const noexcept
{
    return ! enabled || sleep.isAsleep();
}

void SimpleTremolo::skip (std::size_t count, const BlockParameter& rate)
{
    if (enabled)
        skipLfo (lfo, count, rate);
}

void SimpleTremolo::process (float* data, std::size_t count, std::size_t channel, const SimpleTremoloParameters& parameters)
{
    if (! enabled)
        return;

    const float* wave = renderWave (count, channel, parameters.rate);
    apply (data, count, wave, slotSamples (parameters.amount, constantSlots[1].get(), count));
}

const float* SimpleTremolo::renderWave (std::size_t count, std::size_t channel, const BlockParameter& rate)
{
    LfoInputs inputs;
    inputs.rate = slotSamples (rate, constantSlots[0].get(), count);
    sineFromPhases (lfoOutput.get(), lfo.freePhases (count, channel, inputs), count);
    return lfoOutput.get();
}

void SimpleTremolo::apply (float* data, std::size_t count, const float* wave, const float* amount) noexcept
{
    // wet = input * (1 + lfo)
    multiplyAdd (data, wave, data, wet.get(), count);
    dryWet.process (data, wet.get(), data, count, amount);
}
