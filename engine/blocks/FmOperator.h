#pragma once

#include "engine/blocks/ADSR.h"
#include "engine/blocks/FmLanes.h"
#include "engine/blocks/FmShapeKernel.h"
#include "engine/blocks/FmVoice.h"
#include "engine/blocks/HeldValues.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"

#include <cstddef>
#include <vector>

// Per-sample inputs of one operator. A null buffer reads as 0 (0 dB for the volume); a null
// feedback means the operator does not modulate itself.
struct FmOperatorParameters
{
    const float* pitch = nullptr;          // note number
    const float* coarse = nullptr;
    const float* fine = nullptr;
    const float* fixedFrequency = nullptr; // Hz
    const float* multiplier = nullptr;
    const float* modulation = nullptr;     // phase offset in cycles
    const float* volume = nullptr;         // dB
    const float* feedback = nullptr;
    // The note's frequency in Hz per sample, when the owner has worked it out for all its
    // operators; pitch is then not read.
    const float* noteFrequency = nullptr;
    // noteFrequency holds one value throughout the block.
    bool noteFrequencyHolds = false;
    // Coarse and fine each hold one value for the block, so the ratio is worked out once.
    bool ratioHolds = false;
    // The volume holds one value for the block.
    bool volumeHolds = false;
    // The feedback amount holds one value for the block.
    bool feedbackHolds = false;
};

// One FM operator: oscillator, amplitude envelope, level and optional self-feedback.
class FmOperator : public MultiChannelProcessBlock<FmOperatorParameters>
{
public:
    FmOperator();

    void prepare (int newNumChannels, double newSampleRate) override;
    void reset() override;
    void process (float* data, std::size_t count, std::size_t channel, const FmOperatorParameters& parameters) override;

    // false: ratio of the note's frequency; true: fixed frequency.
    void setFixed (bool shouldBeFixed) noexcept { fixed = shouldBeFixed; }
    bool isFixed() const noexcept { return fixed; }

    // The instruction set of the block shape at a held level (prepare picks the widest); false,
    // changing nothing, when this CPU or build cannot run it.
    bool chooseShape (FmLaneKernel::InstructionSet set) noexcept;

    KeltroDSP::ADSR& getEnvelope() noexcept { return envelope; }
    const KeltroDSP::ADSR& getEnvelope() const noexcept { return envelope; }
    // The owner renders the envelope into this before every process call.
    float* getEnvelopeBuffer() noexcept { return envelopeBuffer.get(); }

    // process in two halves, for owners that run the phasors of several operators together:
    // beginBlock works out the frequency and returns the job that writes the phase into data.
    // A job whose frequency holds need not run (phasesInShape): finishBlock then works the
    // phases out in its own pass. Once the others have run, finishBlock turns the phase into the output.
    Phasor::Job beginBlock (float* data, std::size_t count, std::size_t channel, const FmOperatorParameters& parameters);
    void finishBlock (float* data, std::size_t count, std::size_t channel, const FmOperatorParameters& parameters,
                      const Phasor::Job& job);
    static bool phasesInShape (const Phasor::Job& job) noexcept { return job.frequencyHolds; }

    // For owners that render the shape in a lane kernel: works out the frequency and level of
    // the block as process does and writes into `lane` where the kernel reads them and keeps the state.
    void laneInputs (FmOperatorLane& lane, std::size_t count, std::size_t channel, const FmOperatorParameters& parameters);
    // The previous output times the previous feedback amount.
    float* feedbackMemoryOf (std::size_t channel) noexcept { return &feedbackMemory[channel]; }

private:
    // What the oscillator reads for the block.
    FmVoiceParameters voiceParametersOf (const FmOperatorParameters& parameters) const noexcept;
    // A level that holds, as shapeBlock converts it; converted once while it holds from block to block.
    float heldBlockGainOf (float decibels) noexcept;
    // The phases of a held frequency, worked out where they are read: the phasor's state at
    // the block's start and the increment per sample.
    struct HeldPhase
    {
        double base;
        double increment;
    };
    // A held job's phase increment, as the phasor takes it.
    double incrementOf (const Phasor::Job& job) const noexcept { return (double) job.frequency[0] * secondsPerSample; }
    // Cosine, envelope and level in one pass over the block, reading the phases from data or,
    // given `heldPhase`, working them out.
    void shapeBlock (float* data, std::size_t count, const FmOperatorParameters& parameters,
                     const HeldPhase* heldPhase);
    // The output feeds back into its own phase, so the cosine runs one sample at a time.
    void shapeWithFeedback (float* data, std::size_t count, std::size_t channel, const FmOperatorParameters& parameters,
                            const HeldPhase* heldPhase);

    bool fixed = false;
    FmShapeEntries::Function shapeHeld = &FmShapeEntries::shapePortable;
    FmShapeEntries::HeldPhaseFunction heldPhaseShape = &FmShapeEntries::heldPhaseShapePortable;
    FmShapeEntries::HeldPhasesFunction heldPhases = &FmShapeEntries::heldPhasesPortable;
    FmVoice voice;
    // The phasor's, worked out in prepare for the lane kernel.
    double secondsPerSample = 0.0;
    KeltroDSP::ADSR envelope;
    WorkBuffer envelopeBuffer;
    // The levels of the block path and the feedback path (which converts in double precision).
    HeldConversion heldBlockGain;
    HeldConversion heldSampleGain;
    // Per channel: the previous output times the previous feedback amount.
    std::vector<float> feedbackMemory;
};
