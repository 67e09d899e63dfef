#pragma once

#include "engine/blocks/FmAlgorithm.h"
#include "engine/blocks/FmOperator.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"
#include "engine/core/EngineLimits.h"

#include <array>
#include <cstddef>
#include <cstdint>

class ParameterBufferList;

// The four operators of one voice, wired by the algorithm the voice's "Algorithm" buffer
// selects, and summed into the voice signal. Renders one channel.
class FmGenerator : public ProcessBlock
{
public:
    static constexpr std::size_t operatorCount = EngineLimits::operatorCount;
    // "Operator1AmpAttack" to "Operator4AmpAttack"; the operator's other ids are offsets from these.
    static constexpr std::array<int, operatorCount> attackIds { 37, 48, 59, 70 };
    static constexpr int modeOffset = -7;
    static constexpr int coarseOffset = -6;
    static constexpr int fineOffset = -5;
    static constexpr int fixedFrequencyOffset = -4;
    static constexpr int multiplierOffset = -3;
    static constexpr int velocityOffset = -2;
    static constexpr int volumeOffset = -1;
    static constexpr int feedbackId = 74;
    static constexpr int algorithmId = 75;

    void prepare (int newNumChannels, double newSampleRate) override;
    void reset() override;

    // The parameter buffers are read per render call with this voice index.
    void setVoice (std::uint64_t newVoiceIndex, ParameterBufferList* list) noexcept;
    // The voice's note number per sample, valid for the next render call.
    void setPitchBuffer (const float* pitch) noexcept { pitchBuffer = pitch; }

    // Overwrites `count` samples (at most 4096) of `output` with the voice signal. The operators'
    // envelope buffers must be filled first.
    void render (float* output, std::size_t count);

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
    const float* buffer (int id) noexcept;
    // noteFrequency from the pitch buffer; null when no operator needs it or there is no pitch.
    const float* computeNoteFrequency (std::size_t count) noexcept;

    ParameterBufferList* parameterBuffers = nullptr;
    std::uint64_t voiceIndex = 0;
    const float* pitchBuffer = nullptr;
    std::array<FmOperator, operatorCount> operators;
    std::array<WorkBuffer, operatorCount> operatorOutputs;
    WorkBuffer modulationSum;
    // The note's frequency, worked out once for the operators in ratio mode.
    WorkBuffer noteFrequency;
};
