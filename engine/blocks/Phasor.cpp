#include "engine/blocks/Phasor.h"

#include <algorithm>
#include <array>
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

namespace
{
    // With `frequenciesHold` every job's frequency holds for the block: each increment is the
    // product the per-sample form would take at every sample, taken once.
    template <std::size_t lanes, bool frequenciesHold>
    void runTogether (const Phasor::Job* jobs, const double* secondsPerSample, double* phases, std::size_t count) noexcept
    {
        std::array<double, lanes> phase, increment {};
        std::copy_n (phases, lanes, phase.begin());
        if constexpr (frequenciesHold)
            for (std::size_t k = 0; k < lanes; ++k)
                increment[k] = count > 0 ? (double) jobs[k].frequency[0] * secondsPerSample[k] : 0.0;
        for (std::size_t i = 0; i < count; ++i)
        {
            for (std::size_t k = 0; k < lanes; ++k)
            {
                jobs[k].output[i] = PhasorBase::wrapPhase ((float) phase[k]);
                if constexpr (frequenciesHold)
                    phase[k] = advance (phase[k], increment[k]);
                else
                    phase[k] = advance (phase[k], (double) jobs[k].frequency[i] * secondsPerSample[k]);
            }
        }
        std::copy_n (phase.begin(), lanes, phases);
    }

    template <std::size_t lanes>
    void runTogether (const Phasor::Job* jobs, const double* secondsPerSample, double* phases, std::size_t count) noexcept
    {
        const bool hold = std::all_of (jobs, jobs + lanes, [] (const Phasor::Job& job) { return job.frequencyHolds; });
        if (hold)
            runTogether<lanes, true> (jobs, secondsPerSample, phases, count);
        else
            runTogether<lanes, false> (jobs, secondsPerSample, phases, count);
    }
}

void Phasor::processTogether (const Job* jobs, std::size_t jobCount, std::size_t count) noexcept
{
    constexpr std::size_t most = 4;
    for (; jobCount > 0; jobs += std::min (jobCount, most), jobCount -= std::min (jobCount, most))
    {
        const std::size_t now = std::min (jobCount, most);
        std::array<double, most> secondsPerSample {}, phase {};
        for (std::size_t k = 0; k < now; ++k)
        {
            secondsPerSample[k] = 1.0 / jobs[k].phasor->sampleRate;
            phase[k] = jobs[k].phasor->phases[jobs[k].channel];
        }

        switch (now)
        {
            case 4: runTogether<4> (jobs, secondsPerSample.data(), phase.data(), count); break;
            case 3: runTogether<3> (jobs, secondsPerSample.data(), phase.data(), count); break;
            case 2: runTogether<2> (jobs, secondsPerSample.data(), phase.data(), count); break;
            default: runTogether<1> (jobs, secondsPerSample.data(), phase.data(), count); break;
        }

        for (std::size_t k = 0; k < now; ++k)
            jobs[k].phasor->phases[jobs[k].channel] = phase[k];
    }
}
