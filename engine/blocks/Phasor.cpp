#include "engine/blocks/Phasor.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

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
        return PhasorBase::wrapWhole (phase + increment);
    }
}

void Phasor::prepare (int newNumChannels, double newSampleRate)
{
    PhasorBase::prepare (newNumChannels, newSampleRate);
    chooseSet (FmLaneKernel::InstructionSet::avx512);
}

FmLaneKernel::InstructionSet Phasor::chooseSet (FmLaneKernel::InstructionSet widest) noexcept
{
    // Four phasors fill one AVX2 register of doubles: a wider set has nothing more to give.
    using Set = FmLaneKernel::InstructionSet;
    sideBySide = nullptr;
#if defined(ILVEX_WIDE_LANES)
    if (widest >= Set::avx2 && FmLaneKernel::isAvailable (Set::avx2))
    {
        sideBySide = &Phasor::sideBySideAvx2;
        return Set::avx2;
    }
#else
    (void) widest;
#endif
    return Set::portable;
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

}

#if defined(__SSE2__)
namespace
{
    // Adds the increments to two phases and wraps a lane that reached a whole cycle, as advance
    // does. Wraps are rare (once a cycle), so they take scalar code and the common step is four
    // instructions whose chain is a single addition.
    inline __m128d advancePair (__m128d phase, __m128d increment) noexcept
    {
        phase = _mm_add_pd (phase, increment);
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), phase);
        if (_mm_movemask_pd (_mm_cmpge_pd (magnitude, _mm_set1_pd (1.0))) != 0) [[unlikely]]
        {
            alignas (16) double lane[2];
            _mm_store_pd (lane, phase);
            lane[0] = PhasorBase::wrapWhole (lane[0]);
            lane[1] = PhasorBase::wrapWhole (lane[1]);
            phase = _mm_load_pd (lane);
        }
        return phase;
    }

    // PhasorBase::wrapPhase of four floats that lie within [-1, 1] (or are NaN): x - trunc (x)
    // is exact there, and adding 0 turns -0 into 0 as the scalar form does.
    inline __m128 wrapFloats (__m128 x) noexcept
    {
        return _mm_add_ps (_mm_sub_ps (x, _mm_cvtepi32_ps (_mm_cvttps_epi32 (x))), _mm_setzero_ps());
    }

    // Up to four phasors side by side, two per register, with the same additions in the same
    // order as runTogether. Four samples at a time: the frequencies come in as a 4 x 4 block
    // turned into one row per sample, and the phases go out as one turned into one row per
    // phasor. A step that cannot reach a whole cycle in any lane (|phase| plus the four
    // increments' magnitudes stays below 1 - 2^-23) adds without looking for wraps, and its
    // phases round to floats below 1, where wrapPhase only adds 0.
    // Lanes beyond `lanes` run on frequency 0 and are never written.
    template <std::size_t lanes, bool frequenciesHold>
    void runSideBySide (const Phasor::Job* jobs, const double* secondsPerSample, double* phases, std::size_t count) noexcept
    {
        static_assert (lanes >= 2 && lanes <= 4);
        constexpr std::size_t pairs = lanes > 2 ? 2 : 1;
        constexpr std::size_t step = 4;
        const __m128d signBit = _mm_set1_pd (-0.0);
        // A float below 1 (so no phase under it rounds up to 1), and far below it by more than
        // the rounding of the few additions that give the bound.
        const __m128d noWrapBelow = _mm_set1_pd (1.0 - 0x1p-23);

        __m128d phase[2] = { _mm_loadu_pd (phases), _mm_loadu_pd (phases + 2) };
        const __m128d seconds[2] = { _mm_loadu_pd (secondsPerSample), _mm_loadu_pd (secondsPerSample + 2) };
        __m128d increment[step][2] {};
        __m128d reach[2] {};
        if constexpr (frequenciesHold)
        {
            alignas (16) double held[4] = {};
            for (std::size_t k = 0; k < lanes; ++k)
                held[k] = count > 0 ? (double) jobs[k].frequency[0] * secondsPerSample[k] : 0.0;
            for (std::size_t p = 0; p < 2; ++p)
            {
                for (auto& row : increment)
                    row[p] = _mm_load_pd (held + 2 * p);
                reach[p] = _mm_mul_pd (_mm_andnot_pd (signBit, increment[0][p]), _mm_set1_pd ((double) step));
            }
        }

        // The increments of sample j from its row of four frequencies in Hz.
        const auto incrementsOf = [&increment, &seconds] (std::size_t j, __m128 hz) noexcept {
            increment[j][0] = _mm_mul_pd (_mm_cvtps_pd (hz), seconds[0]);
            increment[j][1] = _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (hz, hz)), seconds[1]);
        };
        // The four lanes' phases as floats, then one sample's advance.
        const auto phasesThenAdvance = [&phase, &increment] (std::size_t j, bool mayWrap) noexcept {
            const __m128 low = _mm_cvtpd_ps (phase[0]);
            const __m128 now = pairs > 1 ? _mm_movelh_ps (low, _mm_cvtpd_ps (phase[1])) : low;
            for (std::size_t p = 0; p < pairs; ++p)
                phase[p] = mayWrap ? advancePair (phase[p], increment[j][p]) : _mm_add_pd (phase[p], increment[j][p]);
            return now;
        };

        std::size_t i = 0;
        for (; i + step <= count; i += step)
        {
            if constexpr (! frequenciesHold)
            {
                __m128 hz[step] {};
                for (std::size_t k = 0; k < lanes; ++k)
                    hz[k] = _mm_loadu_ps (jobs[k].frequency + i);
                _MM_TRANSPOSE4_PS (hz[0], hz[1], hz[2], hz[3]);
                for (std::size_t j = 0; j < step; ++j)
                    incrementsOf (j, hz[j]);
                for (std::size_t p = 0; p < pairs; ++p)
                    reach[p] = _mm_add_pd (_mm_add_pd (_mm_andnot_pd (signBit, increment[0][p]), _mm_andnot_pd (signBit, increment[1][p])),
                                           _mm_add_pd (_mm_andnot_pd (signBit, increment[2][p]), _mm_andnot_pd (signBit, increment[3][p])));
            }
            __m128d below = _mm_cmplt_pd (_mm_add_pd (_mm_andnot_pd (signBit, phase[0]), reach[0]), noWrapBelow);
            if constexpr (pairs > 1)
                below = _mm_and_pd (below, _mm_cmplt_pd (_mm_add_pd (_mm_andnot_pd (signBit, phase[1]), reach[1]), noWrapBelow));
            const bool mayWrap = _mm_movemask_pd (below) != 3;

            __m128 rows[step];
            for (std::size_t j = 0; j < step; ++j)
                rows[j] = phasesThenAdvance (j, mayWrap);
            _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
            for (std::size_t k = 0; k < lanes; ++k)
                _mm_storeu_ps (jobs[k].output + i, mayWrap ? wrapFloats (rows[k]) : _mm_add_ps (rows[k], _mm_setzero_ps()));
        }

        for (; i < count; ++i)
        {
            if constexpr (! frequenciesHold)
            {
                alignas (16) float hz[4] = {};
                for (std::size_t k = 0; k < lanes; ++k)
                    hz[k] = jobs[k].frequency[i];
                incrementsOf (0, _mm_load_ps (hz));
            }
            alignas (16) float now[4];
            _mm_store_ps (now, phasesThenAdvance (0, true));
            for (std::size_t k = 0; k < lanes; ++k)
                jobs[k].output[i] = PhasorBase::wrapPhase (now[k]);
        }

        _mm_storeu_pd (phases, phase[0]);
        _mm_storeu_pd (phases + 2, phase[1]);
    }
}
#endif

namespace
{
    template <std::size_t lanes>
    void runTogether (const Phasor::Job* jobs, const double* secondsPerSample, double* phases, std::size_t count, bool hold) noexcept
    {
#if defined(__SSE2__)
        if constexpr (lanes > 1)
        {
            if (hold)
                runSideBySide<lanes, true> (jobs, secondsPerSample, phases, count);
            else
                runSideBySide<lanes, false> (jobs, secondsPerSample, phases, count);
            return;
        }
#endif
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

        const bool hold = std::all_of (jobs, jobs + now, [] (const Job& job) { return job.frequencyHolds; });
        if (const auto wide = jobs[0].phasor->sideBySide; wide != nullptr && now > 1)
            wide (jobs, now, secondsPerSample.data(), phase.data(), count, hold);
        else
        {
            switch (now)
            {
                case 4: runTogether<4> (jobs, secondsPerSample.data(), phase.data(), count, hold); break;
                case 3: runTogether<3> (jobs, secondsPerSample.data(), phase.data(), count, hold); break;
                case 2: runTogether<2> (jobs, secondsPerSample.data(), phase.data(), count, hold); break;
                default: runTogether<1> (jobs, secondsPerSample.data(), phase.data(), count, hold); break;
            }
        }

        for (std::size_t k = 0; k < now; ++k)
            jobs[k].phasor->phases[jobs[k].channel] = phase[k];
    }
}
