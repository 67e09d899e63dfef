#include "engine/synth/FilterStage.h"

#include "engine/blocks/BiquadCoefficients.h"
#include "engine/core/EngineLimits.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

FilterStage::FilterStage()
{
    mainFilter.sections = 2;
}

void FilterStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    channelCount = 1;
    mainFilter.prepare (1, newSampleRate);
    smoother.prepare (1, newSampleRate);
    smoother.maxBlockSize = EngineLimits::maxBlockSize;
    envelope.prepare (1, newSampleRate);
}

void FilterStage::reset()
{
    mainFilter.reset();
    smoother.reset();
    envelope.reset();
}

void FilterStage::switchOn (bool on) noexcept
{
    if (on)
        mainFilter.reset();
    enabled = on;
}

void FilterStage::setType (int type) noexcept
{
    mainFilter.type = type;
    mainFilter.reset();
}

void FilterStage::useSections (int count, bool clearSecond) noexcept
{
    if (clearSecond)
        mainFilter.clearSections (1);
    mainFilter.sections = count;
}

float FilterStage::topNote (double rate) noexcept
{
    const double nyquistShare = rate * 0.5 * 0.97;
    if (! (rate * 0.485 > 0.0))
        return -1500.0f;
    return 17.31234f * std::log (0.1223122f * (float) nyquistShare);
}

void FilterStage::process (float* signal, std::size_t n, const Settings& settings)
{
    if (! enabled || settings.cutoff == nullptr)
        return;

    const int count = (int) n;
    float* work = cutoff.get();
    VectorKit::add (work, settings.cutoff, modulation.get(), count);

    // Readers of the voice's cutoff buffer (the published display value) see the modulated cutoff.
    VectorKit::copy (settings.cutoff, work, count);

    BiquadFilterParameters smoothing;
    smoothing.frequency.setConstant (100.0f);
    smoothing.resonance.setConstant (-3.0f);
    smoothing.gain.setConstant (0.0f);
    smoother.process (work, n, 0, smoothing);

    VectorKit::clamp (work, work, bottomNote, topNote (sampleRate), count);
    VectorKit::multiplyConstant (work, work, 0.0577622652f, count);
    VectorKit::exp (work, work, count);
    VectorKit::multiplyConstant (work, work, 8.17579937f, count);

    sweep (signal, n, work, settings.resonance);
}

namespace
{
    // A section's taps for the prewarped frequency k = tan (pi f / rate) and 1 / Q, in double
    // precision, as computeBiquadCoefficients forms them for the four voice filter types.
    template <int type>
    struct SweptTaps
    {
        double b0, b1, b2, a1, a2;

        SweptTaps (double k, double inverseQ) noexcept
        {
            const double kk = k * k, kq = k * inverseQ;
            const double n = 1.0 / (1.0 + kq + kk);
            a1 = 2.0 * (kk - 1.0) * n;
            a2 = (1.0 - kq + kk) * n;
            if constexpr (type == BiquadType::lowPass)
                b0 = kk * n, b1 = 2.0 * b0, b2 = b0;
            else if constexpr (type == BiquadType::highPass)
                b0 = n, b1 = -2.0 * n, b2 = n;
            else if constexpr (type == BiquadType::bandPass)
                b0 = kq * n, b1 = 0.0, b2 = -kq * n;
            else
                b0 = (1.0 + kk) * n, b1 = a1, b2 = b0;
        }
    };

    // tan x = x / (x cot x): x cot x falls smoothly from 1 at 0 to 0 at pi / 2, close to a
    // straight line throughout, so between knots it is taken in one while x follows the cutoff
    // on every sample.
    double cotangentShare (double x) noexcept { return x > 0.0 ? x / std::tan (x) : 1.0; }

    struct Knot
    {
        double cotangentShare, inverseQ;
    };

    // Every section over the samples of one knot interval, with taps worked out for each sample
    // from its own cutoff (Hz) and the knots' cotangent shares and resonances taken in a straight
    // line.
    template <int type>
    void sweepInterval (float* signal, const float* hertz, std::size_t count, std::size_t span, const Knot& from,
                        const Knot& to, double radiansPerHertz, double lowest, double highest,
                        VectorKit::BiquadState* states, int sections) noexcept
    {
        const double share = 1.0 / (double) span;
        const double shareStep = (to.cotangentShare - from.cotangentShare) * share;
        const double inverseQStep = (to.inverseQ - from.inverseQ) * share;
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto t = (double) i;
            const double x = std::clamp ((double) hertz[i], lowest, highest) * radiansPerHertz;
            const SweptTaps<type> taps (x / (from.cotangentShare + t * shareStep), from.inverseQ + t * inverseQStep);
            double y = signal[i];
            for (int s = 0; s < sections; ++s)
            {
                auto& state = states[s];
                const double in = y;
                y = taps.b0 * in + state.s1;
                state.s1 = taps.b1 * in - taps.a1 * y + state.s2;
                state.s2 = taps.b2 * in - taps.a2 * y;
                y = (float) y;
            }
            signal[i] = (float) y;
        }
    }
}

void FilterStage::sweep (float* signal, std::size_t n, const float* hertz, const float* resonance)
{
    if (n == 0)
        return;
    const int sections = mainFilter.sections;
    const auto resonanceAt = [resonance] (std::size_t i) { return resonance != nullptr ? resonance[i] : 0.0f; };

    // A cutoff and resonance that hold for the block give one set of taps.
    if (VectorKernels::allEqual (hertz, n) && (resonance == nullptr || VectorKernels::allEqual (resonance, n)))
    {
        const auto taps = mainFilter.tapsFor (hertz[0], resonanceAt (0), 0.0f);
        for (int s = 0; s < sections; ++s)
            VectorKit::biquad (signal, signal, (int) n, taps, mainFilter.sectionState (s, 0));
        return;
    }

    // Knots every controlInterval samples and on the last sample; the band is the design's.
    const double rate = sampleRate;
    const double lowest = rate * biquadLowestFrequencyRatio, highest = rate * biquadHighestFrequencyRatio;
    const double radiansPerHertz = 3.141592653589793 / rate;
    const std::size_t knotCount = n <= 1 ? n : (n - 2) / controlInterval + 2;
    const auto knotAt = [n, knotCount] (std::size_t k) { return k + 1 == knotCount ? n - 1 : k * controlInterval; };
    std::array<Knot, EngineLimits::maxBlockSize / controlInterval + 2> knots;
    for (std::size_t k = 0; k < knotCount; ++k)
    {
        const auto at = knotAt (k);
        const double x = std::clamp ((double) hertz[at], lowest, highest) * radiansPerHertz;
        knots[k] = { cotangentShare (x), 1.0 / (double) (float) std::pow (10.0, (double) resonanceAt (at) * 0.05) };
    }
    if (knotCount == 1)
        knots[1] = knots[0];

    std::array<VectorKit::BiquadState, 2> states { mainFilter.sectionState (0, 0), mainFilter.sectionState (std::min (sections, 2) - 1, 0) };
    for (std::size_t k = 0; k + 1 < std::max<std::size_t> (knotCount, 2); ++k)
    {
        const auto start = knotAt (k);
        const auto next = knotCount == 1 ? n : knotAt (k + 1);
        const auto end = k + 2 >= knotCount ? n : next;
        const auto span = std::max<std::size_t> (next - start, 1);
        const auto run = [&] (auto type) {
            sweepInterval<decltype (type)::value> (signal + start, hertz + start, end - start, span, knots[k], knots[k + 1],
                                                   radiansPerHertz, lowest, highest, states.data(), sections);
        };
        switch (mainFilter.type)
        {
            case BiquadType::highPass: run (std::integral_constant<int, BiquadType::highPass> {}); break;
            case BiquadType::bandPass: run (std::integral_constant<int, BiquadType::bandPass> {}); break;
            case BiquadType::notch: run (std::integral_constant<int, BiquadType::notch> {}); break;
            default: run (std::integral_constant<int, BiquadType::lowPass> {}); break;
        }
    }
    for (int s = 0; s < sections; ++s)
        mainFilter.sectionState (s, 0) = states[(std::size_t) s];
}
