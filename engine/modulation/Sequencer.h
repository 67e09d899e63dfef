#pragma once

#include "engine/core/EngineLimits.h"
#include "engine/modulation/ClockPosition.h"

#include "engine/blocks/ProcessBlock.h"
#include "engine/core/RandomSource.h"

#include <array>
#include <cstdint>

// A step sequencer that turns trigger pulses into a held, stepped control signal. At every
// trigger it moves to a step (the next one after `triggersPerStep` triggers, or the step the
// song position falls into when `positional`) and outputs that step's value plus a random
// offset of up to ± `randomness` percent, held until the next trigger. Before its first step
// (and after restart) it outputs 0.
//
// Audio thread only. Random offsets come from the owner's RandomSource.
class Sequencer : public ProcessBlock
{
public:
    static constexpr int maxSteps = EngineLimits::stepCount;

    explicit Sequencer (RandomSource& randomSource) : random (randomSource) {}

    // Clears `count` samples of `output` and fills them from the triggers (a sample > 0 is a
    // trigger). `sampleOffset` is the stretch's position within the host block whose song
    // position was last given.
    virtual void process (const float* triggers, float* output, int count, int sampleOffset);
    // Back to `startStep` with no value, offset or counted triggers.
    virtual void restart() noexcept;

    // Tempo in bpm and the song position of the host block's first sample, in quarter notes.
    void followTransport (double newTempo, double beats) noexcept;

    int getCurrentStep() const noexcept { return currentStep; }
    float getValue() const noexcept { return value; }
    float getLastRandom() const noexcept { return lastRandom; }

    std::int32_t startStep = -1;
    bool positional = true;
    float randomness = 0.0f;           // percent
    std::int32_t triggersPerStep = 1;
    std::array<float, maxSteps> steps {};
    double stepsPerBeat = 4.0;
    // Steps in use; the next advance wraps with the length in force then. Read as 1..maxSteps.
    std::int32_t length = maxSteps;
    double tempo = 120.0;

private:
    void trigger() noexcept;

    RandomSource& random;
    std::int32_t currentStep = -1;
    ClockPosition position;
    std::int32_t triggerCount = 0;
    float value = 0.0f;
    float lastRandom = 0.0f;
};
