/*
 * Runs the step sequencer sample by sample. `process` moves the clock position on for each sample
 * and calls `trigger` on every pulse. `trigger` picks the step and sets the held value, which
 * every later sample copies until the next pulse.
 */
#include "engine/modulation/Sequencer.h"

#include "engine/vector/VectorKit.h"

#include <algorithm>

void Sequencer::process (const float* triggers, float* output, int count, int sampleOffset)
{
    VectorKit::zero (output, count);

    // Brings the position forward to this stretch's start within the host block before stepping
    // sample by sample.
    position.skip (sampleOffset);

    for (int i = 0; i < count; ++i)
    {
        position.advance();
        if (triggers[i] > 0.0f)
            trigger();
        output[i] = value;
    }
}

void Sequencer::restart() noexcept
{
    currentStep = startStep;
    value = 0.0f;
    lastRandom = 0.0f;
    triggerCount = 0;
}

void Sequencer::followTransport (double newTempo, double beats) noexcept
{
    tempo = newTempo;
    position.moveTo (beats);
}

void Sequencer::trigger() noexcept
{
    // This centres the draw and scales it by the percentage: with randomness 50, a draw of 0.75
    // gives (0.25 × 2 × 50) / 100 = 0.25.
    lastRandom = (random.nextUnit() - 0.5f) * 2.0f * randomness / 100.0f;

    // A length outside 1..maxSteps is read as the nearest bound, so the modulo below never divides
    // by zero.
    const auto usedLength = std::clamp (length, 1, maxSteps);

    if (positional)
    {
        // The remainder keeps the sign of the position, so a song position before the start
        // lands on a negative step, which plays silence.
        currentStep = (std::int32_t) (position.indexAt (stepsPerBeat, tempo, sampleRate) % usedLength);
    }
    else if (++triggerCount >= triggersPerStep)
    {
        triggerCount = 0;
        currentStep = (currentStep + 1) % usedLength;
    }

    // A step outside the array plays 0 with no random offset. That covers the -1 start step and a
    // negative positional step.
    value = currentStep >= 0 && currentStep < maxSteps ? steps[(std::size_t) currentStep] + lastRandom : 0.0f;
}
