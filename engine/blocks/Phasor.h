#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/FmLanes.h"
#include "engine/blocks/ProcessBlock.h"

#include <cmath>
#include <cstddef>
#include <vector>

struct PhasorParameters
{
    BlockParameter frequency; // Hz
};

// Per-channel phase state shared by phase accumulators. The phase is kept in double precision
// and wrapped every sample, so a tone stays on pitch however long it plays and however the
// stream is split into blocks.
class PhasorBase : public MultiChannelProcessBlock<PhasorParameters>
{
public:
    // New channels start at phase 0.
    void prepare (int newNumChannels, double newSampleRate) override;
    void reset() override;

    // Replaces every value by its fractional part, keeping the sign: a negative phase lies in (-1, 0].
    static void wrapPhase (float* phase, std::size_t count) noexcept;
    // x - trunc (x) for one value. Phases kept between samples lie within (-1, 1), so only a
    // value that rounded to a whole cycle as a float takes the full form; adding 0 turns -0
    // into 0 as the full form does.
    static float wrapPhase (float x) noexcept { return x < 1.0f && x > -1.0f ? x + 0.0f : x - std::trunc (x); }

    // A phase that reached a whole cycle or more keeps only its fractional part (with its sign).
    static double wrapWhole (double phase) noexcept { return phase >= 1.0 || phase <= -1.0 ? phase - std::trunc (phase) : phase; }

    // A channel's phase, for owners that advance several phasors in their own loop.
    double& phaseState (std::size_t channel) noexcept { return phases[channel]; }

protected:
    std::vector<double> phases; // cycles, within (-1, 1)
};

// Turns a frequency in Hz into a phase in cycles: sample i is the phase before frequency[i] is applied.
class Phasor : public PhasorBase
{
public:
    // Also picks the widest side-by-side code this CPU runs.
    void prepare (int newNumChannels, double newSampleRate) override;
    void process (float* data, std::size_t count, std::size_t channel, const PhasorParameters& parameters) override;

    // One phasor's part in processTogether: frequency is a buffer of Hz per sample.
    struct Job
    {
        Phasor* phasor;
        float* output;
        const float* frequency;
        std::size_t channel;
        // The owner knows `frequency` holds one value for the block.
        bool frequencyHolds = false;
    };

    // Several phasors over the same block, each giving exactly what its process gives; their
    // per-sample additions overlap.
    // Groups of two to four run side by side in the code the first job's phasor chose.
    static void processTogether (const Job* jobs, std::size_t jobCount, std::size_t count) noexcept;

    // Picks the side-by-side code of the widest set up to `widest` that this CPU and build run,
    // and returns that set (every set gives the same bits). Call outside the audio thread.
    FmLaneKernel::InstructionSet chooseSet (FmLaneKernel::InstructionSet widest) noexcept;

    // Two to four phasors side by side: their phases in and out, the seconds per sample of each,
    // padded to four lanes.
    using SideBySide = void (*) (const Job* jobs, std::size_t jobCount, const double* secondsPerSample, double* phases,
                                 std::size_t count, bool frequenciesHold) noexcept;
    static void sideBySideAvx2 (const Job* jobs, std::size_t jobCount, const double* secondsPerSample, double* phases,
                                std::size_t count, bool frequenciesHold) noexcept;

private:
    SideBySide sideBySide = nullptr; // null: the baseline's
};
