#pragma once

#include "engine/blocks/FmAlgorithm.h"
#include "engine/blocks/FmOperator.h"
#include "engine/blocks/HeldValues.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"
#include "engine/core/EngineLimits.h"
#include "engine/core/FmParameterIds.h"
#include "engine/core/ParameterBufferList.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The four operators of one voice, wired by the algorithm the voice's "Algorithm" buffer
// selects, and summed into the voice signal. Renders one channel.
class FmGenerator : public ProcessBlock
{
public:
    static constexpr std::size_t operatorCount = EngineLimits::operatorCount;
    // "Operator1AmpAttack" to "Operator4AmpAttack"; the operator's other ids are offsets from these.
    static constexpr std::array<int, operatorCount> attackIds { FmParameterId::Operator1AmpAttack,
                                                                FmParameterId::Operator2AmpAttack,
                                                                FmParameterId::Operator3AmpAttack,
                                                                FmParameterId::Operator4AmpAttack };
    static constexpr int modeOffset = FmParameterId::Operator1Mode - FmParameterId::Operator1AmpAttack;
    static constexpr int coarseOffset = FmParameterId::Operator1Coarse - FmParameterId::Operator1AmpAttack;
    static constexpr int fineOffset = FmParameterId::Operator1Fine - FmParameterId::Operator1AmpAttack;
    static constexpr int fixedFrequencyOffset = FmParameterId::Operator1FixedFrequency - FmParameterId::Operator1AmpAttack;
    static constexpr int multiplierOffset = FmParameterId::Operator1Multiplier - FmParameterId::Operator1AmpAttack;
    static constexpr int velocityOffset = FmParameterId::Operator1Velocity - FmParameterId::Operator1AmpAttack;
    static constexpr int volumeOffset = FmParameterId::Operator1Volume - FmParameterId::Operator1AmpAttack;
    static constexpr int feedbackId = FmParameterId::Feedback;
    static constexpr int algorithmId = FmParameterId::Algorithm;

    void prepare (int newNumChannels, double newSampleRate) override;
    void reset() override;

    // The parameter buffers are read per render call with this voice index.
    void setVoice (std::uint64_t newVoiceIndex, ParameterBufferList* list) noexcept;
    // The voice's note number per sample, valid for the next render call.
    void setPitchBuffer (const float* pitch) noexcept { pitchBuffer = pitch; }

    // Overwrites `count` samples (at most EngineLimits::maxBlockSize) of `output` with the voice signal. The operators'
    // envelope buffers must be filled first.
    void render (float* output, std::size_t count);
    // The same block for a lane kernel that renders many voices at once: frequencies and levels
    // are worked out here into every field of `lane`, and the kernel writes the voice signal into `output`.
    void laneInputs (FmVoiceLane& lane, float* output, std::size_t count);

    // The algorithm of the current block (algorithm 0 without parameter buffers).
    const FmAlgorithm& currentAlgorithm() noexcept;
    void setOperatorMode (std::size_t operatorIndex, bool fixed) noexcept;
    void setRetrigger (bool shouldRetrigger) noexcept;
    // All four envelopes to fast release.
    void releaseEnvelopes() noexcept;
    // True when every carrier's envelope level is exactly 0.
    bool isSilent() noexcept;

    FmOperator& getOperator (std::size_t operatorIndex) noexcept { return operators[operatorIndex]; }

private:
    // Inline: the operators look up their parameters in every block.
    const float* buffer (int id) noexcept
    {
        return parameterBuffers != nullptr ? parameterBuffers->readBuffer (voiceIndex, id) : nullptr;
    }
    // noteFrequency from the pitch buffer; null when no operator needs it or there is no pitch.
    // `holds` tells whether it holds one value throughout.
    const float* computeNoteFrequency (std::size_t count, bool& holds) noexcept;
    // The sum of the listed operators' outputs, written into `sum` (a single operator's output
    // is returned in place). It starts from the first term: adding to 0 first would change no
    // sample but the sign of a zero, which no cosine or later sum sees.
    const float* sumOfOutputs (const FmOperatorList& list, float* sum, int n) noexcept;
    // Each operator's inputs for the block.
    std::array<FmOperatorParameters, operatorCount> operatorParameters (const FmAlgorithm& algorithm, std::size_t count) noexcept;

    ParameterBufferList* parameterBuffers = nullptr;
    std::uint64_t voiceIndex = 0;
    const float* pitchBuffer = nullptr;
    std::array<FmOperator, operatorCount> operators;
    std::array<WorkBuffer, operatorCount> operatorOutputs;
    WorkBuffer modulationSum;
    // The note's frequency, worked out once for the operators in ratio mode.
    WorkBuffer noteFrequency;
    FmVoice::NoteConversion noteConversion = &FmVoice::noteToFrequency;
    HeldFill heldNoteFrequency;
    HeldConversion heldNoteHz;
};
