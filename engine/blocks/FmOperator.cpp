#include "FmOperator.h"

#include "../vector/VectorKit.h"

#include <algorithm>

namespace
{
    void setSlot (BlockParameter& slot, const float* buffer) noexcept
    {
        if (buffer != nullptr)
            slot.setBuffer (buffer);
    }

    float sampleAt (const float* buffer, std::size_t index) noexcept
    {
        return buffer != nullptr ? buffer[index] : 0.0f;
    }
}

FmOperator::FmOperator()
    : feedbackMemory ((std::size_t) numChannels, 0.0f)
{
}

void FmOperator::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    voice.prepare (newNumChannels, newSampleRate);
    envelope.prepare (1, newSampleRate);
    feedbackMemory.assign ((std::size_t) std::max (newNumChannels, 0), 0.0f);
}

void FmOperator::reset()
{
    voice.reset();
    envelope.reset();
    std::fill (feedbackMemory.begin(), feedbackMemory.end(), 0.0f);
}

void FmOperator::process (float* data, std::size_t count, std::size_t channel,
                          const FmOperatorParameters& parameters)
{
    if (parameters.feedback != nullptr)
        processWithFeedback (data, count, channel, parameters);
    else
        processBlock (data, count, channel, parameters);
}

void FmOperator::processBlock (float* data, std::size_t count, std::size_t channel,
                               const FmOperatorParameters& parameters)
{
    FmVoiceParameters voiceParameters;
    voiceParameters.fixed = fixed;
    voiceParameters.phaseModulation = parameters.modulation;
    if (fixed)
    {
        setSlot (voiceParameters.fixedFrequency, parameters.fixedFrequency);
        setSlot (voiceParameters.multiplier, parameters.multiplier);
    }
    else
    {
        setSlot (voiceParameters.note, parameters.pitch);
        setSlot (voiceParameters.coarse, parameters.coarse);
        setSlot (voiceParameters.fine, parameters.fine);
    }

    voice.process (data, count, channel, voiceParameters);
    VectorKit::multiply (data, data, envelopeBuffer.get(), (int) count);

    GainParameters gainParameters;
    setSlot (gainParameters.gain, parameters.volume);
    gain.process (data, count, gainParameters);
}

void FmOperator::processWithFeedback (float* data, std::size_t count, std::size_t channel,
                                      const FmOperatorParameters& parameters)
{
    float memory = feedbackMemory[channel];

    FmVoiceParameters voiceParameters;
    voiceParameters.fixed = fixed;
    voiceParameters.phaseModulation = &memory;
    GainParameters gainParameters;

    for (std::size_t i = 0; i < count; ++i)
    {
        if (fixed)
        {
            voiceParameters.fixedFrequency.setConstant (sampleAt (parameters.fixedFrequency, i));
            voiceParameters.multiplier.setConstant (sampleAt (parameters.multiplier, i));
        }
        else
        {
            voiceParameters.note.setConstant (sampleAt (parameters.pitch, i));
            voiceParameters.coarse.setConstant (sampleAt (parameters.coarse, i));
            voiceParameters.fine.setConstant (sampleAt (parameters.fine, i));
        }

        float y = 0.0f;
        voice.process (&y, 1, channel, voiceParameters);
        y *= envelopeBuffer[i];

        gainParameters.gain.setConstant (sampleAt (parameters.volume, i));
        gain.process (&y, 1, gainParameters);

        data[i] = y;
        memory = sampleAt (parameters.feedback, i) * y;
    }

    feedbackMemory[channel] = memory;
}
