#include "engine/blocks/Waveshaper.h"

#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace
{
    constexpr float halfPi = 1.5707963f;
    constexpr float fivePi = 15.707963f;
    constexpr std::size_t settleLength = 2048;

    // T2..T5 in Horner form over y = x^2 (c0 y^k + ... + ck, times x for the odd ones), limited
    // to -1..1. A huge input thus overflows to an infinity that the limit catches, never to
    // inf - inf = NaN.
    void chebyshev (float* data, float* xSquared, float* sum, int n, std::initializer_list<float> coefficients,
                    bool odd) noexcept
    {
        VectorKit::square (xSquared, data, n);
        auto c = coefficients.begin();
        VectorKit::fill (sum, *c, n);
        while (++c != coefficients.end())
        {
            VectorKit::multiply (sum, sum, xSquared, n);
            VectorKit::addConstant (sum, sum, *c, n);
        }
        if (odd)
            VectorKit::multiply (data, data, sum, n);
        else
            VectorKit::copy (data, sum, n);
        VectorKit::clamp (data, data, -1.0f, 1.0f, n);
    }

    // dst = slot * factor + add, per sample or constant.
    void fillScaled (float* dst, const BlockParameter& slot, float factor, float add, int n) noexcept
    {
        if (slot.useBuffer)
        {
            VectorKit::multiplyConstant (dst, slot.buffer, factor, n);
            VectorKit::addConstant (dst, dst, add, n);
        }
        else
        {
            VectorKit::fill (dst, slot.value * factor + add, n);
        }
    }
}

Waveshaper::Waveshaper()
{
    dcSettings.frequency.setConstant (dcCutoffHz);
    dcSettings.resonance.setConstant (dcResonanceDb);
    dcSettings.gain.setConstant (0.0f);
}

void Waveshaper::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    dcFilter.prepare (newNumChannels, newSampleRate);
}

void Waveshaper::reset()
{
    dcFilter.reset();
}

void Waveshaper::setAlgorithm (int newAlgorithm)
{
    newAlgorithm = std::clamp (newAlgorithm, (int) Algorithm::hardClip, (int) Algorithm::polynomial5);
    if (newAlgorithm == algorithm)
        return;
    algorithm = newAlgorithm;
    reset();
}

void Waveshaper::process (float* data, std::size_t count, std::size_t channel, const WaveshaperParameters& parameters)
{
    const int n = (int) count;
    if (n <= 0)
        return;

    fillScaled (first.get(), parameters.offset, 0.01f, 0.0f, n);
    VectorKit::add (data, data, first.get(), n);

    shapeWithRipple (data, n, parameters);

    if (dcFilterEnabled)
        dcFilter.process (data, count, channel, dcSettings);
}

void Waveshaper::shapeWithRipple (float* data, int n, const WaveshaperParameters& parameters) noexcept
{
    shape (data, n, parameters);
    if (rippleEnabled && algorithm != Algorithm::hardClip)
        addRipple (data, n, parameters);
}

void Waveshaper::renderTransfer (float* data, int count, float strength, float depth, float period) noexcept
{
    WaveshaperParameters settings;
    settings.strength.setConstant (strength);
    settings.depth.setConstant (depth);
    settings.period.setConstant (period);
    settings.offset.setConstant (0.0f);
    for (int start = 0; start < count; start += (int) WorkBuffer::capacity)
        shapeWithRipple (data + start, std::min (count - start, (int) WorkBuffer::capacity), settings);
}

void Waveshaper::settleFilter (const WaveshaperParameters& parameters)
{
    float rest = 0.0f;
    const bool filtering = dcFilterEnabled;
    dcFilterEnabled = false;
    process (&rest, 1, 0, parameters);
    dcFilterEnabled = filtering;

    // One pass over the whole stretch, longer than an engine block: the filter's arithmetic
    // differs at the seams of shorter passes.
    std::array<float, settleLength> settling;
    for (int c = 0; c < numChannels; ++c)
    {
        settling.fill (rest);
        dcFilter.process (settling.data(), settleLength, (std::size_t) c, dcSettings);
    }
}

const float* Waveshaper::steepness (int n, const BlockParameter& strength, float& constant) noexcept
{
    if (! strength.useBuffer)
    {
        constant = strength.value * 10.0f + 0.5f;
        return nullptr;
    }
    fillScaled (third.get(), strength, 10.0f, 0.5f, n);
    return third.get();
}

void Waveshaper::shape (float* data, int n, const WaveshaperParameters& parameters) noexcept
{
    float* a = first.get();
    float* b = second.get();

    switch (algorithm)
    {
        case Algorithm::softClip:
            VectorKit::clamp (data, data, -1.0f, 1.0f, n);
            VectorKit::square (a, data, n);
            VectorKit::multiply (a, a, data, n);
            VectorKit::divideConstant (a, a, 3.0f, n);
            VectorKit::subtract (data, data, a, n);
            VectorKit::multiplyConstant (data, data, 1.5f, n);
            break;

        case Algorithm::hyperbolicTangent:
        {
            float kConstant = 0.0f;
            if (const float* k = steepness (n, parameters.strength, kConstant))
            {
                VectorKit::multiply (data, data, k, n);
                VectorKit::tanh (data, data, n);
                VectorKit::tanh (b, k, n);
                VectorKit::divide (data, data, b, n);
            }
            else
            {
                VectorKit::multiplyConstant (data, data, kConstant, n);
                VectorKit::tanh (data, data, n);
                VectorKit::divideConstant (data, data, std::tanh (kConstant), n);
            }
            break;
        }

        case Algorithm::exponential:
        {
            VectorKit::thresholdLessThan (a, data, 0.0f, 0.0f, n);     // max (x, 0)
            VectorKit::thresholdGreaterThan (b, data, 0.0f, 0.0f, n);  // min (x, 0)
            float kConstant = 0.0f;
            if (const float* k = steepness (n, parameters.strength, kConstant))
            {
                VectorKit::multiply (a, a, k, n);
                VectorKit::multiply (b, b, k, n);
                VectorKit::multiplyConstant (a, a, -1.0f, n);
            }
            else
            {
                VectorKit::multiplyConstant (a, a, -kConstant, n);
                VectorKit::multiplyConstant (b, b, kConstant, n);
            }
            VectorKit::exp (a, a, n);
            VectorKit::exp (b, b, n);
            VectorKit::constantSubtract (a, 1.0f, a, n);
            VectorKit::subtractConstant (b, b, 1.0f, n);
            VectorKit::add (data, a, b, n);
            break;
        }

        case Algorithm::sinoidFold:
            VectorKit::multiplyConstant (data, data, halfPi, n);
            VectorKit::sin (data, data, n);
            break;

        case Algorithm::polynomial2: chebyshev (data, a, b, n, { 2.0f, -1.0f }, false); break;
        case Algorithm::polynomial3: chebyshev (data, a, b, n, { 4.0f, -3.0f }, true); break;
        case Algorithm::polynomial4: chebyshev (data, a, b, n, { 8.0f, -8.0f, 1.0f }, false); break;
        case Algorithm::polynomial5: chebyshev (data, a, b, n, { 16.0f, -20.0f, 5.0f }, true); break;

        default:
            VectorKit::clamp (data, data, -1.0f, 1.0f, n);
            break;
    }
}

// The ripple reads depth and period through their slots, so constant slots (which carry no
// buffer) work as well as per-sample ones.
void Waveshaper::addRipple (float* data, int n, const WaveshaperParameters& parameters) noexcept
{
    if (! parameters.depth.useBuffer && parameters.depth.value == 0.0f)
        return;

    float* r = first.get();
    fillScaled (r, parameters.period, 5.0f, 0.1f, n);
    VectorKit::multiply (r, r, data, n);
    VectorKit::multiplyConstant (r, r, fivePi, n);
    VectorKit::sin (r, r, n);
    if (parameters.depth.useBuffer)
        VectorKit::multiply (r, r, parameters.depth.buffer, n);
    else
        VectorKit::multiplyConstant (r, r, parameters.depth.value, n);
    VectorKit::multiplyConstant (r, r, 0.3f, n);
    VectorKit::add (data, data, r, n);
}
