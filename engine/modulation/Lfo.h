#pragma once

#include "engine/blocks/BiquadFilter.h"
#include "engine/blocks/FmLanes.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"
#include "engine/core/RandomSource.h"
#include "engine/modulation/RisingCounter.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The per-block inputs of Lfo::render. Every pointer may be null.
struct LfoInputs
{
    // Free rate in Hz; only the first value counts, once per block.
    const float* rate = nullptr;
    // Synced mode: per-sample phase offset in percent of a cycle (null = 0).
    const float* syncOffset = nullptr;
    // Per-sample phase offset in cycles for a stereo spread. The sign of the first value picks
    // the shifted channel: channel 1 for >= 0, channel 0 below (null = no shift).
    const float* stereoPhase = nullptr;
    // Per-sample output scale in percent (null = 100 %).
    const float* amount = nullptr;
};

// A low-frequency oscillator giving a bipolar control signal (-1..+1): free-running at a rate
// in Hz, locked to the host's song position, or free-running and restarted by note triggers.
//
// Owners write tempo, playing, beatPosition and syncRate before each block, and waveform and
// syncMode when their parameters change. Random values come from the owner's RandomSource, so
// a seeded kernel renders the same random wave every time.
class Lfo : public ProcessBlock
{
public:
    struct Waveform
    {
        enum : int { sine = 0, triangle, risingSaw, fallingSaw, square, random };
    };

    struct SyncMode
    {
        enum : int { free = 0, synced, retriggered };
    };

    explicit Lfo (RandomSource& randomSource);

    void prepare (int newNumChannels, double newSampleRate) override;
    // Restarts the free-running phase; held random values and counters stay.
    void reset() override;

    // Writes `count` (<= EngineLimits::maxBlockSize) samples of channel 0 or 1. In the free modes channel 1 reuses the
    // phases of channel 0, so it must be rendered after channel 0 of the same block. A non-zero
    // trigger sample is a note start; only the retriggered mode listens to it.
    void render (float* output, std::size_t count, std::size_t channel, const LfoInputs& inputs, const float* triggers);
    // Moves channel 0 on as rendering `count` samples without triggers would, and returns only
    // the first sample's value: for owners that need no wave while nothing sounds but must find
    // the phase where it would have been. The amount and the smoothing are not applied, and
    // only the random wave draws its random steps.
    float skip (std::size_t count, const LfoInputs& inputs);
    // Moves channel 0 on exactly as render would, random steps drawn alike, without shaping the
    // wave: for owners whose listeners hear nothing this block. Returns the first sample's value
    // before the amount and the smoothing, which it leaves alone.
    float moveOn (std::size_t count, const LfoInputs& inputs, const float* triggers);
    // Writes the wave of the block moveOn last moved on, as render would have written it before
    // its amount and smoothing (the FM voices' LFOs use neither): for an owner that finds a
    // listener after all.
    void renderMovedOn (float* output, std::size_t count);
    // The free-running phases (0..1) render would shape for `channel` in the free modes, without
    // triggers or a stereo offset: channel 0 moves the LFO on, the others reuse its phases. For
    // owners that shape the wave themselves. Valid until the next call that moves the LFO on.
    const float* freePhases (std::size_t count, std::size_t channel, const LfoInputs& inputs);

    bool playing = false;
    float tempo = 120.0f;              // beats per minute
    double beatPosition = 0.0;         // song position of the block's first sample, in quarter notes
    float beatsPerWholeNote = 4.0f;
    float syncRate = 1.0f;             // synced cycle length in whole notes
    int waveform = Waveform::sine;
    int syncMode = SyncMode::free;
    bool smoothOutput = false;         // pass the output through a 100 Hz low-pass
    bool squareAmount = true;          // square the amount before it scales the output
    bool randomUpdate = true;          // owners that never play the random wave switch this off

    static constexpr float minimumRate = 0.01f;
    static constexpr float maximumRate = 80.0f;

    // The phase ramp and the wave shapes of one instruction set's unit, over whole batches of its
    // width; each returns where it stopped (see LfoPasses.h).
    using PhaseWriter = int (*) (float* output, float start, float increment, int from, int n, bool fitsIntegers) noexcept;
    using WaveShaper = int (*) (int waveform, float* output, const float* phases, int n) noexcept;
    static int writePhasesAvx2 (float* output, float start, float increment, int from, int n, bool fitsIntegers) noexcept;
    static int writePhasesAvx512 (float* output, float start, float increment, int from, int n, bool fitsIntegers) noexcept;
    static int shapeAvx2 (int waveform, float* output, const float* phases, int n) noexcept;
    static int shapeAvx512 (int waveform, float* output, const float* phases, int n) noexcept;

    // The unit the ramp and the shapes start with (the widest the CPU runs when made); false (and
    // no change) when the CPU lacks the set. Every set writes the same values.
    bool chooseInstructionSet (FmLaneKernel::InstructionSet set) noexcept;

private:
    void renderSynced (float* output, int n, std::size_t channel, const LfoInputs& inputs);
    void renderFree (float* output, int n, std::size_t channel, const LfoInputs& inputs, const float* triggers);
    // Channel 0's phases into phaseBuffer and its random steps into randomSteps.
    void advanceFree (int n, const LfoInputs& inputs, const float* triggers);
    // Turns the free phases into the wave of `channel` in `output` (which may be `phases`).
    void shapeFree (float* output, const float* phases, int n, std::size_t channel) const noexcept;
    struct FreeStep
    {
        float periodMs = 0.0f;
        float increment = 0.0f; // phase per sample
    };
    // The free wave's period and phase step, worked out again only when what they come from
    // changes: the rate, or the tempo and length of a synced cycle, rarely move between blocks.
    FreeStep freeStep (const LfoInputs& inputs) noexcept;
    float freePeriodMs (const LfoInputs& inputs) const noexcept;
    float phaseIncrement (float periodMs) const noexcept;
    // Steps the random wave on by n samples; `steps` (null for none) takes its value per sample.
    void advanceRandomValues (int n, float periodMs, const float* triggers, float* steps) noexcept;
    void renderPhases (float* output, int n, float increment, const float* triggers) noexcept;
    void shape (float* output, const float* phases, int n) const noexcept;

    // One unit's ramp and shapes; null for the baseline's alone.
    struct WidePasses
    {
        PhaseWriter writePhases = nullptr;
        WaveShaper shape = nullptr;
    };
    static WidePasses passesFor (FmLaneKernel::InstructionSet set) noexcept;

    RandomSource& random;
    WidePasses wide;

    float phase = 0.0f;
    WorkBuffer phaseBuffer;
    WorkBuffer amountScale;
    WorkBuffer randomSteps;            // the free random wave's value at each sample of the block
    bool movedOnSynced = false;        // moveOn left the synced wave itself in phaseBuffer

    float randomCounter = 99999.0f;    // ms since the last free-running random step
    float msPerSample = (float) (1000.0 / 44100.0); // what the random counter rises by each sample
    RisingRun randomRise;                           // the counter's rise, carried from block to block
    std::array<std::uint32_t, 4> freeStepSource { 2, 0, 0, 0 }; // the bits freeStepKept came from
    FreeStep freeStepKept;
    float randomValues[2] {};
    bool halfCycleFlags[2] {};
    float syncedRandomValues[2] {};

    BiquadFilter smoother { BiquadType::lowPass, 1 };
    BiquadFilterParameters smootherSettings;
};
