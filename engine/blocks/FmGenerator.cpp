/*
 * Renders one FM voice from four operators routed by the record that the voice's Algorithm buffer
 * selects. Each block, operatorParameters gathers every operator's buffers and hold flags from the
 * voice's ParameterBufferList. render then runs the phasors of moving frequencies side by side and
 * renders operators 3 down to 0, so each modulator's output exists before its target reads it.
 * Finally render sums the carriers into the output. laneInputs hands the same per-block inputs to
 * an FmVoiceLane for owners that render voices together.
 */
#include "engine/blocks/FmGenerator.h"

#include "engine/core/ParameterBufferList.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>

namespace
{
    // The offsets are the first operator's; the others' ids must lie the same way around their attack ids.
    constexpr bool operatorsLaidOutAlike()
    {
        namespace Id = FmParameterId;
        // Checks at compile time that every operator's mode and volume ids sit at the first
        // operator's offsets from its attack id. operatorParameters relies on this layout when it
        // adds offsets to attackIds.
        constexpr std::array<int, FmGenerator::operatorCount> modeIds { Id::Operator1Mode, Id::Operator2Mode,
                                                                        Id::Operator3Mode, Id::Operator4Mode };
        constexpr std::array<int, FmGenerator::operatorCount> volumeIds { Id::Operator1Volume, Id::Operator2Volume,
                                                                          Id::Operator3Volume, Id::Operator4Volume };
        for (std::size_t op = 0; op < FmGenerator::operatorCount; ++op)
            if (modeIds[op] - FmGenerator::attackIds[op] != FmGenerator::modeOffset
                || volumeIds[op] - FmGenerator::attackIds[op] != FmGenerator::volumeOffset)
                return false;
        return true;
    }
    static_assert (operatorsLaidOutAlike());
}

void FmGenerator::prepare (int newNumChannels, double newSampleRate)
{
    // The base prepare stores numChannels and sampleRate first, and the operators are then
    // prepared with those stored values.
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    for (auto& op : operators)
        op.prepare (numChannels, sampleRate);
    // The conversion picked here is the one that computeNoteFrequency later uses for moving pitch
    // buffers.
    noteConversion = FmVoice::widestNoteConversion();
}

void FmGenerator::reset()
{
    for (auto& op : operators)
        op.reset();
}

void FmGenerator::setVoice (std::uint64_t newVoiceIndex, ParameterBufferList* list) noexcept
{
    // Only the pointer is kept, so the list must stay valid for every later block that reads
    // parameters.
    voiceIndex = newVoiceIndex;
    parameterBuffers = list;
}

const FmAlgorithm& FmGenerator::currentAlgorithm() noexcept
{
    const float* algorithm = buffer (algorithmId);
    // Without an Algorithm buffer the first routing is used. Only the block's first value is read,
    // so a change inside a block takes effect at the next one.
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
    // Every operator is sent to the fast release stage, modulators as well as carriers.
    for (auto& op : operators)
        op.getEnvelope().stage = KeltroDSP::ADSR::fastReleaseStage;
}

bool FmGenerator::isSilent() noexcept
{
    // Silence is judged only by the carriers' envelope levels, and only a level of exactly zero
    // counts.
    for (auto carrier : currentAlgorithm().carriers)
        if (operators[carrier].getEnvelope().level != 0.0)
            return false;
    return true;
}

const float* FmGenerator::computeNoteFrequency (std::size_t count, bool& holds) noexcept
{
    holds = false;
    const bool anyRatio = std::any_of (operators.begin(), operators.end(), [] (const FmOperator& op) { return ! op.isFixed(); });
    // Returns null, with holds false, when there is no pitch buffer, no samples, or only fixed
    // operators, since only ratio operators read the note frequency.
    if (pitchBuffer == nullptr || count == 0 || ! anyRatio)
        return nullptr;

    // A held note without glide or vibrato converts once. A moving pitch mostly differs at the
    // block's end already, which spares it the scan.
    holds = pitchBuffer[count - 1] == pitchBuffer[0] && VectorKernels::allEqual (pitchBuffer, count);
    if (holds)
    {
        // The held value is written across the whole buffer through heldNoteFrequency, which is
        // told to forget it as soon as the pitch moves.
        const float noteHz = heldNoteHz.of (pitchBuffer[0], [] (float note) { return FmVoice::noteFrequencyOf (note); });
        heldNoteFrequency.fill (noteFrequency.get(), noteHz, count);
    }
    else
    {
        // A moving pitch is converted sample by sample with the conversion chosen in prepare.
        noteConversion (noteFrequency.get(), pitchBuffer, count);
        heldNoteFrequency.forget();
    }
    return noteFrequency.get();
}

std::array<FmOperatorParameters, FmGenerator::operatorCount> FmGenerator::operatorParameters (const FmAlgorithm& algorithm,
                                                                                              std::size_t count) noexcept
{
    bool noteHzHolds = false;
    // The note frequency is computed once per block and shared by every ratio operator.
    const float* noteHz = computeNoteFrequency (count, noteHzHolds);
    // Each buffer and whether it holds in one look-up; an operator reads only its mode's frequency terms.
    const auto read = [this] (int id, bool& holds) {
        holds = false;
        return parameterBuffers != nullptr ? parameterBuffers->readBuffer (voiceIndex, id, holds) : nullptr;
    };
    bool feedbackHolds = false;
    const float* feedback = read (feedbackId, feedbackHolds);
    std::array<FmOperatorParameters, operatorCount> parameters;
    for (std::size_t c = 0; c < operatorCount; ++c)
    {
        // Each operator's ids are its attack id plus a fixed offset. For example, operator c's
        // volume id is attackIds[c] + volumeOffset.
        const int attackId = attackIds[c];
        auto& p = parameters[c];
        if (operators[c].isFixed())
        {
            // Fixed operators read frequency and multiplier through buffer, which reports no hold
            // flags.
            p.fixedFrequency = buffer (attackId + fixedFrequencyOffset);
            p.multiplier = buffer (attackId + multiplierOffset);
        }
        else
        {
            bool coarseHolds = false, fineHolds = false;
            p.pitch = pitchBuffer;
            p.coarse = read (attackId + coarseOffset, coarseHolds);
            p.fine = read (attackId + fineOffset, fineHolds);
            // The ratio counts as held only when both coarse and fine hold.
            p.ratioHolds = coarseHolds && fineHolds;
            p.noteFrequency = noteHz;
            p.noteFrequencyHolds = noteHzHolds;
        }
        p.volume = read (attackId + volumeOffset, p.volumeHolds);
        // Only the algorithm's feedback operator receives the feedback buffer. Its hold flag stays
        // false when that buffer is null.
        if (c == algorithm.feedbackOperator)
        {
            p.feedback = feedback;
            p.feedbackHolds = feedback != nullptr && feedbackHolds;
        }
    }
    return parameters;
}

void FmGenerator::laneInputs (FmVoiceLane& lane, float* output, std::size_t count)
{
    const FmAlgorithm& algorithm = currentAlgorithm();
    const auto parameters = operatorParameters (algorithm, count);

    // The lane points into fmAlgorithms, whose static storage keeps the pointer valid.
    lane.algorithm = &algorithm;
    lane.output = output;
    for (std::size_t c = 0; c < operatorCount; ++c)
        operators[c].laneInputs (lane.operators[c], count, 0, parameters[c]);
    lane.feedback = parameters[algorithm.feedbackOperator].feedback;
    lane.feedbackHolds = parameters[algorithm.feedbackOperator].feedbackHolds;
    // The lane receives the feedback operator's channel-0 feedback memory, so its self-modulation
    // carries on from this generator's state.
    lane.feedbackMemory = operators[algorithm.feedbackOperator].feedbackMemoryOf (0);
}

void FmGenerator::render (float* output, std::size_t count)
{
    const int n = (int) count;
    const FmAlgorithm& algorithm = currentAlgorithm();
    auto parameters = operatorParameters (algorithm, count);

    // The phases do not depend on the modulation, so the phasors of moving frequencies run
    // first, side by side; a held frequency's phases are worked out in its operator's shape.
    // The jobs are made in place: copying one just written stalls on the stores.
    const auto begin = [&] (std::size_t c) { return operators[c].beginBlock (operatorOutputs[c].get(), count, 0, parameters[c]); };
    static_assert (operatorCount == 4);
    // All four jobs are started, in operator order, before any operator finishes its block.
    const std::array<Phasor::Job, operatorCount> phaseJobs { begin (0), begin (1), begin (2), begin (3) };
    std::array<Phasor::Job, operatorCount> moving;
    std::size_t movingCount = 0;
    // Jobs whose phases the operator's shape will work out are left out. For example, if only
    // operators 1 and 3 move, moving holds those two jobs and processTogether runs them side by
    // side.
    for (const auto& job : phaseJobs)
        if (! FmOperator::phasesInShape (job))
            moving[movingCount++] = job;
    Phasor::processTogether (moving.data(), movingCount, count);

    // Counting down from 3 to 0 relies on the table's rule that every modulator has a higher index
    // than its target.
    for (std::size_t c = operatorCount; c-- > 0;)
    {
        const bool isFeedbackOperator = c == algorithm.feedbackOperator;
        // Operator 3, the feedback operator and an operator with no modulators skip the sum, so
        // their modulation stays as operatorParameters left it.
        if (c < operatorCount - 1 && ! isFeedbackOperator && ! algorithm.modulators[c].empty())
            parameters[c].modulation = sumOfOutputs (algorithm.modulators[c], modulationSum.get(), n);
        operators[c].finishBlock (operatorOutputs[c].get(), count, 0, parameters[c], phaseJobs[c]);
    }

    // Carriers are summed straight into output. A single carrier's own buffer comes back instead
    // and is copied over.
    if (algorithm.carriers.empty())
        VectorKit::zero (output, n);
    else if (const float* sum = sumOfOutputs (algorithm.carriers, output, n); sum != output)
        VectorKit::copy (output, sum, n);
}

const float* FmGenerator::sumOfOutputs (const FmOperatorList& list, float* sum, int n) noexcept
{
    // A single entry returns that operator's buffer itself, so the result must only be read. With
    // two or more, the first two are added into sum in one pass and the rest after. The list must
    // not be empty, which render checks before each call.
    if (list.size() == 1)
        return operatorOutputs[list[0]].get();
    VectorKit::add (sum, operatorOutputs[list[0]].get(), operatorOutputs[list[1]].get(), n);
    for (std::size_t k = 2; k < list.size(); ++k)
        VectorKit::add (sum, sum, operatorOutputs[list[k]].get(), n);
    return sum;
}
