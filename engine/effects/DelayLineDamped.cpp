/*
 * Sends the line's fed-back block through a per-channel low-pass and moves it towards the
 * low-passed signal by the owner's damping buffer. prepare and reset pass on to the base line and
 * to the filter, and processFeedback reads cutoff, resonance and damping from the block's offset
 * within the call.
 */
#include "engine/effects/DelayLineDamped.h"

#include "engine/vector/VectorKit.h"

DelayLineDamped::DelayLineDamped (float maxDelay)
    : DelayLine (maxDelay)
{
}

void DelayLineDamped::prepare (int newNumChannels, double newSampleRate)
{
    DelayLine::prepare (newNumChannels, newSampleRate);
    filter.prepare (newNumChannels, newSampleRate);
    // One cutoff per call: the damping follows the colour at block rate.
    filter.maxBlockSize = WorkBuffer::capacity;
    VectorKit::zero (scratch.get(), (int) WorkBuffer::capacity);
    VectorKit::zero (damping.get(), (int) WorkBuffer::capacity);
}

void DelayLineDamped::reset()
{
    DelayLine::reset();
    filter.reset();
}

void DelayLineDamped::processFeedback (float* block, std::size_t count, std::size_t channel, std::size_t offset)
{
    const int n = (int) count;
    float* lowPassed = scratch.get();

    BiquadFilterParameters settings;
    settings.frequency.setBuffer (cutoff.get() + offset);
    settings.resonance.setBuffer (resonance.get() + offset);
    settings.gain.setConstant (0.0f);

    // The filter works in place, so it runs on a copy and the block stays intact for the
    // difference.
    VectorKit::copy (lowPassed, block, n);
    filter.process (lowPassed, count, channel, settings);
    VectorKit::subtract (lowPassed, lowPassed, block, n);
    // block += damping * (LP(x) - x): at damping 0 the block is unchanged, at 1 it becomes LP(x).
    VectorKit::multiplyAccumulate (block, lowPassed, damping.get() + offset, n);
}
