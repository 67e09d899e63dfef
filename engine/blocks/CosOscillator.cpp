/*
 * Makes a cosine: the phasor writes the phase in cycles into data, any phase-modulation buffer is
 * added in the same unit, and then the cosine of the cycles is taken in place.
 */
#include "engine/blocks/CosOscillator.h"

#include "engine/vector/VectorKit.h"

void CosOscillator::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    // The phasor has its own per-channel phase, so it is prepared and reset along with this block.
    phasor.prepare (newNumChannels, newSampleRate);
}

void CosOscillator::reset()
{
    phasor.reset();
}

void CosOscillator::process (float* data, std::size_t count, std::size_t channel,
                             const CosOscillatorParameters& parameters)
{
    const int n = (int) count;
    phasor.process (data, count, channel, PhasorParameters { .frequency = parameters.frequency });

    if (parameters.phaseModulation.buffer != nullptr)
        VectorKit::add (data, data, parameters.phaseModulation.buffer, n);

    VectorKit::cosOfCycles (data, data, n);
}
