#include "engine/blocks/FmOperator.h"

#include "engine/blocks/Gain.h"
#include "engine/vector/VectorKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    using VectorKernels::Batch;

    // Stands in for a missing buffer where the operator reads a value per sample.
    const std::array<float, WorkBuffer::capacity> silence {};

    const float* valuesOf (const float* buffer) noexcept
    {
        return buffer != nullptr ? buffer : silence.data();
    }

    void setSlot (BlockParameter& slot, const float* buffer) noexcept
    {
        if (buffer != nullptr)
            slot.setBuffer (buffer);
    }

    // Coarse and fine both given and holding for the block.
    bool ratioHolds (const FmOperatorParameters& parameters) noexcept
    {
        return parameters.ratioHolds && parameters.coarse != nullptr && parameters.fine != nullptr;
    }

    // Coarse and fine into the voice's slots: one value each when they hold for the block
    // (the frequency is the same, worked out in one pass), else their buffers.
    void setRatio (FmVoiceParameters& voiceParameters, const FmOperatorParameters& parameters, bool needsBuffers) noexcept
    {
        if (ratioHolds (parameters))
        {
            voiceParameters.coarse.setConstant (parameters.coarse[0]);
            voiceParameters.fine.setConstant (parameters.fine[0]);
        }
        else if (needsBuffers)
        {
            voiceParameters.coarse.setBuffer (valuesOf (parameters.coarse));
            voiceParameters.fine.setBuffer (valuesOf (parameters.fine));
        }
        else
        {
            setSlot (voiceParameters.coarse, parameters.coarse);
            setSlot (voiceParameters.fine, parameters.fine);
        }
    }

    // The level of a block rendered as a whole: e^(dB * factor) on the exp kernel.
    Batch blockGain (const Batch& decibels) noexcept
    {
        return VectorKernels::exp (decibels * Batch ((float) Gain::decibelFactor));
    }

    // The level of a sample rendered on its own, in double precision.
    float sampleGain (float decibels) noexcept
    {
        return (float) std::exp ((double) decibels * Gain::decibelFactor);
    }
}

void FmShapeEntries::shapePortable (float* data, const float* modulation, const float* envelope, float gain,
                                    std::size_t count) noexcept
{
    FmShapeKernel<xsimd::default_arch>::run (data, modulation, envelope, gain, count);
}

void FmShapeEntries::heldPhaseShapePortable (float* data, double phase, double increment, const float* modulation,
                                             const float* envelope, float gain, std::size_t count) noexcept
{
    FmShapeKernel<xsimd::default_arch>::runHeldPhase (data, phase, increment, modulation, envelope, gain, count);
}

void FmShapeEntries::heldPhasesPortable (float* data, double phase, double increment, std::size_t count) noexcept
{
    FmShapeKernel<xsimd::default_arch>::writeHeldPhases (data, phase, increment, count);
}

FmOperator::FmOperator()
    : feedbackMemory ((std::size_t) numChannels, 0.0f)
{
}

void FmOperator::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    chooseShape (FmLaneKernel::widestAvailable());
    voice.prepare (newNumChannels, newSampleRate);
    secondsPerSample = 1.0 / voice.getPhasor().sampleRate;
    envelope.prepare (1, newSampleRate);
    envelope.setPrivateOutput (envelopeBuffer.get());
    feedbackMemory.assign ((std::size_t) std::max (newNumChannels, 0), 0.0f);
}

bool FmOperator::chooseShape (FmLaneKernel::InstructionSet set) noexcept
{
    if (! FmLaneKernel::isAvailable (set))
        return false;
    switch (set)
    {
#if defined(ILVEX_WIDE_LANES)
        case FmLaneKernel::InstructionSet::avx512:
            shapeHeld = &FmShapeEntries::shapeAvx512;
            heldPhaseShape = &FmShapeEntries::heldPhaseShapeAvx512;
            heldPhases = &FmShapeEntries::heldPhasesAvx512;
            break;
        case FmLaneKernel::InstructionSet::avx2:
            shapeHeld = &FmShapeEntries::shapeAvx2;
            heldPhaseShape = &FmShapeEntries::heldPhaseShapeAvx2;
            heldPhases = &FmShapeEntries::heldPhasesAvx2;
            break;
#endif
        default:
            shapeHeld = &FmShapeEntries::shapePortable;
            heldPhaseShape = &FmShapeEntries::heldPhaseShapePortable;
            heldPhases = &FmShapeEntries::heldPhasesPortable;
            break;
    }
    return true;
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
    if (count == 0)
        return;
    const auto job = beginBlock (data, count, channel, parameters);
    if (! phasesInShape (job))
        Phasor::processTogether (&job, 1, count);
    finishBlock (data, count, channel, parameters, job);
}

FmVoiceParameters FmOperator::voiceParametersOf (const FmOperatorParameters& parameters) const noexcept
{
    FmVoiceParameters voiceParameters;
    voiceParameters.fixed = fixed;
    if (parameters.feedback != nullptr)
    {
        // Each sample of the feedback operator takes its own frequency values, so every term
        // reads a buffer.
        if (fixed)
        {
            voiceParameters.fixedFrequency.setBuffer (valuesOf (parameters.fixedFrequency));
            voiceParameters.multiplier.setBuffer (valuesOf (parameters.multiplier));
        }
        else
        {
            voiceParameters.note.setBuffer (valuesOf (parameters.pitch));
            setRatio (voiceParameters, parameters, true);
        }
    }
    else if (fixed)
    {
        setSlot (voiceParameters.fixedFrequency, parameters.fixedFrequency);
        setSlot (voiceParameters.multiplier, parameters.multiplier);
    }
    else
    {
        setSlot (voiceParameters.note, parameters.pitch);
        setRatio (voiceParameters, parameters, false);
    }
    if (! fixed)
    {
        voiceParameters.noteFrequency = parameters.noteFrequency;
        voiceParameters.noteFrequencyHolds = parameters.noteFrequencyHolds;
    }

    return voiceParameters;
}

Phasor::Job FmOperator::beginBlock (float* data, std::size_t count, std::size_t channel,
                                    const FmOperatorParameters& parameters)
{
    // A held note times a held ratio (the usual case) needs no oscillator parameters.
    if (! fixed && parameters.noteFrequency != nullptr && parameters.noteFrequencyHolds && ratioHolds (parameters))
        return voice.heldPhaseJob (data, count, channel, parameters.noteFrequency[0] * (parameters.coarse[0] + parameters.fine[0]));
    return voice.phaseJob (data, count, channel, voiceParametersOf (parameters));
}

void FmOperator::laneInputs (FmOperatorLane& lane, std::size_t count, std::size_t channel, const FmOperatorParameters& parameters)
{
    // Every field is written: the lane is the caller's, kept from block to block.
    // A frequency that is the note's times a held ratio: the kernel multiplies as it reads. The
    // usual case, coarse and fine both holding, needs no oscillator parameters.
    if (! fixed && parameters.noteFrequency != nullptr && ratioHolds (parameters))
    {
        lane.ratio = parameters.coarse[0] + parameters.fine[0];
        lane.frequency = parameters.noteFrequency;
        lane.frequencyHolds = parameters.noteFrequencyHolds;
    }
    else if (const auto voiceParameters = voiceParametersOf (parameters); FmVoice::followsNoteFrequency (voiceParameters, lane.ratio))
    {
        lane.frequency = voiceParameters.noteFrequency;
        lane.frequencyHolds = voiceParameters.noteFrequencyHolds;
    }
    else
    {
        const auto job = voice.phaseJob (nullptr, count, channel, voiceParameters);
        lane.frequency = job.frequency;
        lane.ratio = 1.0f;
        lane.frequencyHolds = job.frequencyHolds;
    }
    // The owner renders the envelope into its buffer before every block.
    lane.envelope = envelopeBuffer.get();
    lane.envelopeHolds = envelope.outputHolds();
    lane.phase = &voice.getPhasor().phaseState (channel);
    lane.secondsPerSample = secondsPerSample;

    // The level as shapeWithFeedback and shapeBlock convert it.
    const float* volume = parameters.feedback != nullptr ? valuesOf (parameters.volume) : parameters.volume;
    lane.volume = nullptr;
    lane.gain = 1.0f;
    if (volume == nullptr)
        return;
    if (count > 0 && ! parameters.volumeHolds && ! VectorKernels::allEqual (volume, count))
        lane.volume = volume;
    else
        lane.gain = parameters.feedback != nullptr ? heldSampleGain.of (volume[0], sampleGain) : heldBlockGainOf (volume[0]);
}

float FmOperator::heldBlockGainOf (float decibels) noexcept
{
    return heldBlockGain.of (decibels, [] (float dB) { return VectorKernels::firstLane (blockGain (Batch (dB))); });
}

void FmOperator::finishBlock (float* data, std::size_t count, std::size_t channel,
                              const FmOperatorParameters& parameters, const Phasor::Job& job)
{
    if (count == 0)
        return;
    const HeldPhase held { job.phasor->phaseState (job.channel), phasesInShape (job) ? incrementOf (job) : 0.0 };
    const HeldPhase* heldPhase = phasesInShape (job) ? &held : nullptr;

    if (parameters.feedback != nullptr)
        shapeWithFeedback (data, count, channel, parameters, heldPhase);
    else
        shapeBlock (data, count, parameters, heldPhase);

    // A held phase moves on once a block, by all its samples' increments at once.
    if (heldPhase != nullptr)
        job.phasor->phaseState (job.channel) = PhasorBase::wrapWhole (held.base + (double) count * held.increment);
}

void FmOperator::shapeBlock (float* data, std::size_t count, const FmOperatorParameters& parameters,
                             const HeldPhase* heldPhase)
{
    const float* volume = parameters.volume;
    const float* modulation = parameters.modulation;
    const float* envelopeValues = envelopeBuffer.get();

    // A level that holds for the block is converted once.
    if (volume == nullptr || parameters.volumeHolds || VectorKernels::allEqual (volume, count))
    {
        const float gain = volume == nullptr ? 1.0f : heldBlockGainOf (volume[0]);
        if (heldPhase != nullptr)
            heldPhaseShape (data, heldPhase->base, heldPhase->increment, modulation, envelopeValues, gain, count);
        else
            shapeHeld (data, modulation, envelopeValues, gain, count);
    }
    else
    {
        if (heldPhase != nullptr)
            heldPhases (data, heldPhase->base, heldPhase->increment, count);
        const auto levelOf = [] (const float* decibels) noexcept { return blockGain (Batch::load_unaligned (decibels)); };
        FmShapeKernel<xsimd::default_arch>::runMoving (data, modulation, envelopeValues, volume, levelOf, count);
    }
}

void FmOperator::shapeWithFeedback (float* data, std::size_t count, std::size_t channel, const FmOperatorParameters& parameters,
                                    const HeldPhase* heldPhase)
{
    const float* volume = valuesOf (parameters.volume);
    const float* feedback = parameters.feedback;
    const float* envelopeValues = envelopeBuffer.get();
    const bool constantVolume = (parameters.volumeHolds && parameters.volume != nullptr) || VectorKernels::allEqual (volume, count);
    const float constantGain = heldSampleGain.of (volume[0], sampleGain);
    float memory = feedbackMemory[channel];

    std::size_t i = 0;
    // Without feedback in this block only the first sample hears the memory of the last one, and
    // with a memory of 0 (the last block had none either) that sample is what the shape gives it:
    // cos (x + 0) is cos (x) for every x.
    const bool constantFeedback = parameters.feedbackHolds || VectorKernels::allEqual (feedback, count);
    const bool withoutFeedback = constantVolume && feedback[0] == 0.0f && constantFeedback;
    const std::size_t recursive = withoutFeedback ? (memory == 0.0f ? 0 : 1) : count;
    if (heldPhase != nullptr)
        heldPhases (data, heldPhase->base, heldPhase->increment, recursive);
    for (; i < recursive; ++i)
    {
        float y = VectorKernels::cosOfCycles (data[i] + memory) * envelopeValues[i];
        y *= constantVolume ? constantGain : sampleGain (volume[i]);
        data[i] = y;
        memory = feedback[i] * y;
    }

    if (i < count)
    {
        if (heldPhase != nullptr)
        {
            // The held shape keeps to whole batches from the block's start; a recursive first
            // sample is put back.
            const float first = i > 0 ? data[0] : 0.0f;
            heldPhaseShape (data, heldPhase->base, heldPhase->increment, nullptr, envelopeValues, constantGain, count);
            if (i > 0)
                data[0] = first;
        }
        else
            shapeHeld (data + i, nullptr, envelopeValues + i, constantGain, count - i);
        memory = feedback[count - 1] * data[count - 1];
    }

    feedbackMemory[channel] = memory;
}
