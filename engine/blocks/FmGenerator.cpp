#include "FmGenerator.h"

#include <algorithm>

#include "../kernel/ParameterBufferList.h"
#include "../vector/VectorKernels.h"
#include "../vector/VectorKit.h"

void FmGenerator::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    for (auto& op : operators)
        op.prepare (numChannels, sampleRate);
}

void FmGenerator::reset()
{
    for (auto& op : operators)
        op.reset();
}

void FmGenerator::setVoice (std::uint64_t newVoiceIndex, ParameterBufferList* list) noexcept
{
    voiceIndex = newVoiceIndex;
    parameterBuffers = list;
}

const float* FmGenerator::buffer (int id) noexcept
{
    return parameterBuffers != nullptr ? parameterBuffers->readBuffer (voiceIndex, id) : nullptr;
}

const FmAlgorithm& FmGenerator::currentAlgorithm() noexcept
{
    const float* algorithm = buffer (algorithmId);
    return algorithm != nullptr ? fmAlgorithmForValue (algorithm[0]) : fmAlgorithms[0];
}

void FmGenerator::setOperatorMode (std::size_t operatorIndex, bool fixed) noexcept
{
    operators[operatorIndex].setFixed (fixed);
}

void FmGenerator::setRetrigger (bool shouldRetrigger) noexcept
{
    for (auto& op : operators)
        op.getEnvelope().retriggerEnabled = shouldRetrigger;
}

void FmGenerator::releaseEnvelopes() noexcept
{
    for (auto& op : operators)
        op.getEnvelope().stage = KeltroDSP::ADSR::fastReleaseStage;
}

bool FmGenerator::isSilent() noexcept
{
    for (auto carrier : currentAlgorithm().carriers)
        if (operators[carrier].getEnvelope().level != 0.0)
            return false;
    return true;
}

const float* FmGenerator::computeNoteFrequency (std::size_t count) noexcept
{
    const bool anyRatio = std::any_of (operators.begin(), operators.end(), [] (const FmOperator& op) { return ! op.isFixed(); });
    if (pitchBuffer == nullptr || count == 0 || ! anyRatio)
        return nullptr;

    // A held note without glide or vibrato converts once.
    if (VectorKernels::allEqual (pitchBuffer, count))
        VectorKit::fill (noteFrequency.get(), FmVoice::noteFrequencyOf (pitchBuffer[0]), (int) count);
    else
        FmVoice::noteToFrequency (noteFrequency.get(), pitchBuffer, count);
    return noteFrequency.get();
}

void FmGenerator::render (float* output, std::size_t count)
{
    const int n = (int) count;
    const FmAlgorithm& algorithm = currentAlgorithm();
    const float* noteHz = computeNoteFrequency (count);

    for (std::size_t c = operatorCount; c-- > 0;)
    {
        const bool isFeedbackOperator = c == algorithm.feedbackOperator;

        const float* modulation = nullptr;
        if (c < operatorCount - 1 && ! isFeedbackOperator && ! algorithm.modulators[c].empty())
        {
            VectorKit::zero (modulationSum.get(), n);
            for (auto modulator : algorithm.modulators[c])
                VectorKit::add (modulationSum.get(), modulationSum.get(), operatorOutputs[modulator].get(), n);
            modulation = modulationSum.get();
        }

        const int attackId = attackIds[c];
        FmOperatorParameters parameters;
        parameters.pitch = pitchBuffer;
        parameters.coarse = buffer (attackId + coarseOffset);
        parameters.fine = buffer (attackId + fineOffset);
        parameters.fixedFrequency = buffer (attackId + fixedFrequencyOffset);
        parameters.multiplier = buffer (attackId + multiplierOffset);
        parameters.volume = buffer (attackId + volumeOffset);
        parameters.modulation = modulation;
        parameters.feedback = isFeedbackOperator ? buffer (feedbackId) : nullptr;
        parameters.noteFrequency = noteHz;

        operators[c].process (operatorOutputs[c].get(), count, 0, parameters);
    }

    VectorKit::zero (output, n);
    for (auto carrier : algorithm.carriers)
        VectorKit::add (output, output, operatorOutputs[carrier].get(), n);
}
