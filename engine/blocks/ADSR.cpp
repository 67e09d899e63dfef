#include "ADSR.h"

#include "../vector/VectorKernels.h"
#include "../vector/VectorKit.h"

#include <algorithm>
#include <limits>

namespace KeltroDSP
{
    void ADSR::prepare (int newNumChannels, double newSampleRate)
    {
        ProcessBlock::prepare (newNumChannels, newSampleRate);
        level = 0.0;
    }

    void ADSR::reset()
    {
        level = 0.0;
        stage = releaseStage;
        previousGateOn = false;
    }

    float ADSR::rateForConstantTime (float time) const noexcept
    {
        if (time == 0.0f)
            return 1.0f;
        return (float) (1000.0 / ((double) std::max (time, minimumTime) * sampleRate));
    }

    void ADSR::computeIncrements (const float* times, float* rates, std::size_t count) noexcept
    {
        const int n = (int) count;
        VectorKit::clamp (rates, times, minimumTime, std::numeric_limits<float>::max(), n);
        VectorKit::multiplyConstant (rates, rates, (float) sampleRate, n);
        VectorKit::constantDivide (rates, 1000.0f, rates, n);
    }

    void ADSR::fillIncrements (const BlockParameter& time, float* rates, std::size_t count) noexcept
    {
        // A time that holds for the block (no ramp, no modulation) is converted once.
        if (time.useBuffer && count > 0 && VectorKernels::allEqual (time.buffer, count))
        {
            float rate = 0.0f;
            computeIncrements (time.buffer, &rate, 1);
            VectorKit::fill (rates, rate, (int) count);
        }
        else if (time.useBuffer)
            computeIncrements (time.buffer, rates, count);
        else
            VectorKit::fill (rates, rateForConstantTime (time.value), (int) count);
    }

    bool ADSR::blockIsQuiet (std::size_t count, const float* gate, const float* retrigger) const noexcept
    {
        if (! VectorKernels::allEqual (gate, count) || previousGateOn != (gate[0] != 0.0f))
            return false;
        return ! retriggerEnabled || (retrigger[0] == 0.0f && VectorKernels::allEqual (retrigger, count));
    }

    bool ADSR::renderSteadyStage (float* output, std::size_t count, const float* peak, const ADSRParameters& parameters) noexcept
    {
        const auto holds = [count] (const float* values) { return VectorKernels::allEqual (values, count); };
        if (stage == releaseStage && level == 0.0)
        {
            VectorKit::zero (output, (int) count);
            return true;
        }
        if (! holds (peak))
            return false;

        double next = level;
        if (stage == decayStage)
        {
            if (parameters.sustain.useBuffer && ! holds (parameters.sustain.buffer))
                return false;
            if (! holds (decayIncrements.get()))
                return false;
            const double s = parameters.sustain.at (0) * peak[0];
            const float rate = decayIncrements[0];
            if (level > s)
            {
                for (std::size_t i = 0; i < count; ++i)
                {
                    output[i] = (float) next;
                    next = std::max (std::min (next + -(next - s) * rate, 1.0), s);
                }
            }
            else if (level < s)
            {
                for (std::size_t i = 0; i < count; ++i)
                {
                    output[i] = (float) next;
                    next = std::max (std::min (next + (s - next) * rate, s), 0.0);
                }
            }
            else
            {
                VectorKit::fill (output, (float) level, (int) count);
            }
        }
        else if (stage == releaseStage)
        {
            if (! holds (releaseIncrements.get()))
                return false;
            const double step = -releaseStartLevel * releaseIncrements[0];
            for (std::size_t i = 0; i < count; ++i)
            {
                output[i] = (float) next;
                if (next != 0.0)
                    next = std::max (std::min (next + step, 1.0), 0.0);
            }
        }
        else if (stage == fastReleaseStage)
        {
            const double step = -(double) peak[0] * fastReleaseRate;
            for (std::size_t i = 0; i < count; ++i)
            {
                output[i] = (float) next;
                next = std::max (std::min (next + step, 1.0), 0.0);
            }
        }
        else
        {
            return false;
        }
        level = next;
        return true;
    }

    void ADSR::render (float* output, std::size_t count, const float* gate, const float* peak, const float* retrigger,
                       const ADSRParameters& parameters)
    {
        if (stage == releaseStage || stage == fastReleaseStage)
            latchedAttackTime = parameters.attack.at (0);

        VectorKit::fill (attackIncrements.get(), rateForConstantTime (latchedAttackTime), (int) count);
        fillIncrements (parameters.decay, decayIncrements.get(), count);
        fillIncrements (parameters.release, releaseIncrements.get(), count);

        if (count > 0 && blockIsQuiet (count, gate, retrigger) && renderSteadyStage (output, count, peak, parameters))
        {
            VectorKit::square (output, output, (int) count);
            return;
        }

        for (std::size_t i = 0; i < count; ++i)
        {
            const float g = gate[i];
            const double v = peak[i];
            double delta = 0.0;
            double upper = 1.0;
            double lower = 0.0;

            if (g == 0.0f && previousGateOn && stage != fastReleaseStage)
            {
                releaseStartLevel = level;
                stage = releaseStage;
            }
            else if ((g == 1.0f && ! previousGateOn) || (retrigger[i] != 0.0f && retriggerEnabled))
            {
                // The attack starts from wherever the level is, so a retrigger never clicks to 0.
                stage = attackStage;
            }

            if (stage == fastReleaseStage)
            {
                delta = -v * fastReleaseRate;
            }
            else if (stage == releaseStage)
            {
                // Linear from the note-off level, so every release lasts the release time.
                if (level != 0.0)
                    delta = -releaseStartLevel * releaseIncrements[i];
            }
            else
            {
                if (level == v)
                    stage = decayStage;

                if (stage == decayStage)
                {
                    // Exponential approach from either side; the bound keeps it from crossing.
                    const double s = parameters.sustain.at (i) * peak[i];
                    if (level > s)
                    {
                        delta = -(level - s) * decayIncrements[i];
                        lower = s;
                    }
                    else if (level < s)
                    {
                        delta = (s - level) * decayIncrements[i];
                        upper = s;
                    }
                }
                else if (v > level)
                {
                    delta = v * attackIncrements[i];
                    upper = v;
                }
            }

            output[i] = (float) level;
            level = std::max (std::min (level + delta, upper), lower);
            previousGateOn = g != 0.0f;
        }

        VectorKit::square (output, output, (int) count);
    }
}
