#include "Phasor.h"


#include <algorithm>
#include <cmath>

void PhasorBase::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    phases.resize ((std::size_t) std::max (newNumChannels, 0), 0.0);
}

void PhasorBase::reset()
{
    std::fill (phases.begin(), phases.end(), 0.0);
}

void PhasorBase::wrapPhase (float* phase, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        phase[i] = wrapPhase (phase[i]);
}

namespace
{
    inline double advance (double phase, double increment) noexcept
    {
        phase += increment;
        if (phase >= 1.0 || phase <= -1.0)
            phase -= std::trunc (phase);
        return phase;
    }
}

void Phasor::process (float* data, std::size_t count, std::size_t channel, const PhasorParameters& parameters)
{
    const double secondsPerSample = 1.0 / sampleRate;
    double phase = phases[channel];

    if (parameters.frequency.useBuffer)
    {
        const float* frequency = parameters.frequency.buffer;
        for (std::size_t i = 0; i < count; ++i)
        {
            data[i] = wrapPhase ((float) phase);
            phase = advance (phase, (double) frequency[i] * secondsPerSample);
        }
    }
    else
    {
        const double increment = (double) parameters.frequency.value * secondsPerSample;
        for (std::size_t i = 0; i < count; ++i)
        {
            data[i] = wrapPhase ((float) phase);
            phase = advance (phase, increment);
        }
    }

    phases[channel] = phase;
}
