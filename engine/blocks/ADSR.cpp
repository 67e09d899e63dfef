#include "engine/blocks/ADSR.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <array>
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

    ADSR::BlockRate ADSR::prepareRate (const BlockParameter& time, float* rates, std::size_t count) noexcept
    {
        if (! time.useBuffer)
            return { true, rateForConstantTime (time.value) };

        // A time that holds for the block (no ramp, no modulation) is converted once.
        if (count > 0 && VectorKernels::allEqual (time.buffer, count))
        {
            float rate = 0.0f;
            computeIncrements (time.buffer, &rate, 1);
            return { true, rate };
        }
        computeIncrements (time.buffer, rates, count);
        return { false, 0.0f };
    }

    bool ADSR::blockIsQuiet (std::size_t count, const float* gate, const float* retrigger) const noexcept
    {
        if (! VectorKernels::allEqual (gate, count) || previousGateOn != (gate[0] != 0.0f))
            return false;
        return ! retriggerEnabled || (retrigger[0] == 0.0f && VectorKernels::allEqual (retrigger, count));
    }

    bool ADSR::makeSteadyLane (std::size_t count, const float* peak, const ADSRParameters& parameters,
                               SteadyLane& lane) noexcept
    {
        const auto holds = [count] (const float* values) { return VectorKernels::allEqual (values, count); };
        lane = SteadyLane { level, 0.0, 0.0, 0.0, 1.0, 0.0 };

        if (stage == releaseStage && level == 0.0)
            return true;
        if (! holds (peak))
            return false;

        if (stage == decayStage)
        {
            if (parameters.sustain.useBuffer && ! holds (parameters.sustain.buffer))
                return false;
            if (! decayRate.constant)
                return false;
            // The approach from either side, bounded by the sustain level it heads for.
            lane.target = parameters.sustain.at (0) * peak[0];
            lane.rate = decayRate.value;
            if (level < lane.target)
            {
                lane.upper = lane.target;
                lane.lower = 0.0;
            }
            else
            {
                lane.lower = lane.target;
            }
            return true;
        }
        if (stage == releaseStage)
        {
            if (! releaseRate.constant)
                return false;
            lane.step = -releaseStartLevel * releaseRate.value;
            return true;
        }
        if (stage == fastReleaseStage)
        {
            lane.step = -(double) peak[0] * fastReleaseRate;
            return true;
        }
        return false;
    }

    namespace
    {
        // The steady stages of up to `lanes` envelopes in one pass: their per-sample steps do not
        // depend on each other, so the processor overlaps them. Each step is the stage machine's
        // own arithmetic: (target - level) * rate is exactly -(level - target) * rate, and the
        // terms that are 0 for a stage leave the level as it is.
        template <std::size_t lanes>
        void runSteadyLanes (ADSR::SteadyLane* laneStates, float* const* outputs, std::size_t count) noexcept
        {
            std::array<ADSR::SteadyLane, lanes> lane;
            std::copy_n (laneStates, lanes, lane.begin());
            for (std::size_t i = 0; i < count; ++i)
            {
                for (std::size_t k = 0; k < lanes; ++k)
                {
                    auto& l = lane[k];
                    outputs[k][i] = (float) l.level;
                    l.level = std::max (std::min (l.level + (l.target - l.level) * l.rate + l.step, l.upper), l.lower);
                }
            }
            std::copy_n (lane.begin(), lanes, laneStates);
        }

        void runSteadyLanes (ADSR::SteadyLane* lanes, float* const* outputs, std::size_t laneCount, std::size_t count) noexcept
        {
            // Up to six at once: enough chains to keep the processor's units busy.
            while (laneCount > 0)
            {
                const std::size_t now = std::min<std::size_t> (laneCount, 6);
                switch (now)
                {
                    case 6: runSteadyLanes<6> (lanes, outputs, count); break;
                    case 5: runSteadyLanes<5> (lanes, outputs, count); break;
                    case 4: runSteadyLanes<4> (lanes, outputs, count); break;
                    case 3: runSteadyLanes<3> (lanes, outputs, count); break;
                    case 2: runSteadyLanes<2> (lanes, outputs, count); break;
                    default: runSteadyLanes<1> (lanes, outputs, count); break;
                }
                lanes += now;
                outputs += now;
                laneCount -= now;
            }
        }
    }

    void ADSR::beginBlock (std::size_t count, const ADSRParameters& parameters) noexcept
    {
        if (stage == releaseStage || stage == fastReleaseStage)
            latchedAttackTime = parameters.attack.at (0);

        attackRate = rateForConstantTime (latchedAttackTime);
        decayRate = prepareRate (parameters.decay, decayIncrements.get(), count);
        releaseRate = prepareRate (parameters.release, releaseIncrements.get(), count);
    }

    void ADSR::render (float* output, std::size_t count, const float* gate, const float* peak, const float* retrigger,
                       const ADSRParameters& parameters)
    {
        Job job { this, output, peak, parameters };
        renderTogether (&job, 1, count, gate, retrigger);
    }

    void ADSR::renderTogether (const Job* jobs, std::size_t jobCount, std::size_t count, const float* gate,
                               const float* retrigger)
    {
        for (; jobCount > maximumJobs; jobs += maximumJobs, jobCount -= maximumJobs)
            renderTogether (jobs, maximumJobs, count, gate, retrigger);

        std::array<SteadyLane, maximumJobs> lanes;
        std::array<float*, maximumJobs> outputs;
        std::array<ADSR*, maximumJobs> owners;
        std::size_t steady = 0;

        for (std::size_t j = 0; j < jobCount; ++j)
        {
            auto& envelope = *jobs[j].envelope;
            envelope.beginBlock (count, jobs[j].parameters);
            if (count > 0 && envelope.blockIsQuiet (count, gate, retrigger)
                && envelope.makeSteadyLane (count, jobs[j].peak, jobs[j].parameters, lanes[steady]))
            {
                outputs[steady] = jobs[j].output;
                owners[steady++] = &envelope;
            }
            else
            {
                envelope.runStageMachine (jobs[j].output, count, gate, jobs[j].peak, retrigger, jobs[j].parameters);
            }
        }

        runSteadyLanes (lanes.data(), outputs.data(), steady, count);
        for (std::size_t k = 0; k < steady; ++k)
        {
            owners[k]->level = lanes[k].level;
            VectorKit::square (outputs[k], outputs[k], (int) count);
        }
    }

    void ADSR::runStageMachine (float* output, std::size_t count, const float* gate, const float* peak,
                                const float* retrigger, const ADSRParameters& parameters) noexcept
    {
        VectorKit::fill (attackIncrements.get(), attackRate, (int) count);
        if (decayRate.constant)
            VectorKit::fill (decayIncrements.get(), decayRate.value, (int) count);
        if (releaseRate.constant)
            VectorKit::fill (releaseIncrements.get(), releaseRate.value, (int) count);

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
