#include "engine/blocks/Waveshaper.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace
{
    using Batch = VectorKernels::Batch;
    constexpr int batchSize = (int) VectorKernels::batchSize;

    constexpr float halfPi = 1.5707963f;
    constexpr float fivePi = 15.707963f;
    constexpr std::size_t settleLength = 2048;

    // A slot a batch at a time: its buffer's values or its constant, with `scaled` as
    // value * factor + add (the two roundings of a multiply and an add, per sample or once).
    template <bool scaled>
    class SlotBatches
    {
    public:
        SlotBatches (const BlockParameter& slot, float factor = 1.0f, float add = 0.0f) noexcept
            : values (slot.useBuffer ? slot.buffer : nullptr),
              factorBatch (factor),
              addBatch (add),
              constant (scaled ? slot.value * factor + add : slot.value)
        {
        }

        bool perSample() const noexcept { return values != nullptr; }

        Batch at (int i) const noexcept
        {
            if (values == nullptr)
                return constant;
            const auto v = Batch::load_unaligned (values + i);
            return scaled ? v * factorBatch + addBatch : v;
        }

        // From here on the values of [start, end) are read from `padded` at 0.
        void readTail (int start, int end, float* padded) noexcept
        {
            if (values == nullptr)
                return;
            std::copy (values + start, values + end, padded);
            values = padded;
        }

    private:
        const float* values;
        Batch factorBatch, addBatch, constant;
    };

    // upper bound first, then the lower one, as VectorKit::clamp
    inline Batch clamped (const Batch& x, float low, float high) noexcept
    {
        const Batch lowBatch (low), highBatch (high);
        const Batch upper = xsimd::select (highBatch < x, highBatch, x);
        return xsimd::select (upper < lowBatch, lowBatch, upper);
    }

    // T2..T5 in Horner form over y = x^2 (c0 y^k + ... + ck, times x for the odd ones), limited
    // to -1..1. A huge input thus overflows to an infinity that the limit catches, never to
    // inf - inf = NaN.
    template <std::size_t count>
    inline Batch chebyshev (const Batch& x, const std::array<float, count>& coefficients, bool odd) noexcept
    {
        const Batch y = x * x;
        Batch sum (coefficients[0]);
        for (std::size_t c = 1; c < count; ++c)
            sum = sum * y + Batch (coefficients[c]);
        return clamped (odd ? x * sum : sum, -1.0f, 1.0f);
    }

    // One batch through an algorithm's curve; k = 10 * strength + 0.5 and tanh (k).
    template <int algorithm>
    inline Batch shaped (const Batch& x, const Batch& k, const Batch& tanhOfK) noexcept
    {
        using A = Waveshaper::Algorithm;
        if constexpr (algorithm == A::softClip)
        {
            const Batch u = clamped (x, -1.0f, 1.0f);
            return (u - u * u * u / Batch (3.0f)) * Batch (1.5f);
        }
        else if constexpr (algorithm == A::hyperbolicTangent)
        {
            return VectorKernels::tanh (x * k) / tanhOfK;
        }
        else if constexpr (algorithm == A::exponential)
        {
            const Batch zero (0.0f), one (1.0f);
            const Batch above = xsimd::select (x < zero, zero, x); // max (x, 0)
            const Batch below = xsimd::select (x > zero, zero, x); // min (x, 0)
            const Batch rising = one - VectorKernels::exp ((above * k) * Batch (-1.0f));
            const Batch falling = VectorKernels::exp (below * k) - one;
            return rising + falling;
        }
        else if constexpr (algorithm == A::sinoidFold)
        {
            return VectorKernels::sin (x * Batch (halfPi));
        }
        else if constexpr (algorithm == A::polynomial2)
        {
            return chebyshev (x, std::array { 2.0f, -1.0f }, false);
        }
        else if constexpr (algorithm == A::polynomial3)
        {
            return chebyshev (x, std::array { 4.0f, -3.0f }, true);
        }
        else if constexpr (algorithm == A::polynomial4)
        {
            return chebyshev (x, std::array { 8.0f, -8.0f, 1.0f }, false);
        }
        else if constexpr (algorithm == A::polynomial5)
        {
            return chebyshev (x, std::array { 16.0f, -20.0f, 5.0f }, true);
        }
        else
        {
            return clamped (x, -1.0f, 1.0f);
        }
    }

    // Everything the shaper reads besides the signal, a batch at a time.
    struct ShaperSlots
    {
        explicit ShaperSlots (const WaveshaperParameters& parameters) noexcept
            : offset (parameters.offset, 0.01f, 0.0f),
              steepness (parameters.strength, 10.0f, 0.5f),
              density (parameters.period, 5.0f, 0.1f),
              depth (parameters.depth)
        {
        }

        void readTail (int start, int end, float (&padded)[4][batchSize]) noexcept
        {
            offset.readTail (start, end, padded[0]);
            steepness.readTail (start, end, padded[1]);
            density.readTail (start, end, padded[2]);
            depth.readTail (start, end, padded[3]);
        }

        SlotBatches<true> offset, steepness, density;
        SlotBatches<false> depth;
    };

    // The whole static part in one pass: input offset, curve and ripple, each sample with the
    // very operations (and order) of separate passes over the buffer. The ragged end goes
    // through a padded batch, so a sample's result never depends on where it sits.
    template <int algorithm, bool ripple>
    void shapeAll (float* data, int n, ShaperSlots& slots, bool withOffset) noexcept
    {
        const bool tanhCurve = algorithm == Waveshaper::Algorithm::hyperbolicTangent;
        const Batch constantTanhOfK = tanhCurve && ! slots.steepness.perSample() ? VectorKernels::tanh (slots.steepness.at (0))
                                                                                 : Batch (1.0f);
        const auto step = [&] (Batch x, int i) noexcept {
            if (withOffset)
                x = x + slots.offset.at (i);
            const Batch k = slots.steepness.at (i);
            const Batch tanhOfK = tanhCurve && slots.steepness.perSample() ? VectorKernels::tanh (k) : constantTanhOfK;
            Batch s = shaped<algorithm> (x, k, tanhOfK);
            if constexpr (ripple)
            {
                const Batch folds = VectorKernels::sin (slots.density.at (i) * s * Batch (fivePi));
                s = s + folds * slots.depth.at (i) * Batch (0.3f);
            }
            return s;
        };

        int i = 0;
        for (; i + batchSize <= n; i += batchSize)
            step (Batch::load_unaligned (data + i), i).store_unaligned (data + i);

        if (i < n)
        {
            alignas (64) float tail[batchSize] = {};
            alignas (64) float slotTails[4][batchSize] = {};
            std::copy (data + i, data + n, tail);
            slots.readTail (i, n, slotTails);
            step (Batch::load_aligned (tail), 0).store_aligned (tail);
            std::copy (tail, tail + (n - i), data + i);
        }
    }

    template <int algorithm>
    void shapeAll (float* data, int n, ShaperSlots& slots, bool withOffset, bool ripple) noexcept
    {
        if (ripple)
            shapeAll<algorithm, true> (data, n, slots, withOffset);
        else
            shapeAll<algorithm, false> (data, n, slots, withOffset);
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

    processBeforeFilter (data, count, parameters);
    if (dcFilterEnabled)
        dcFilter.process (data, count, channel, dcSettings);
}

void Waveshaper::processBeforeFilter (float* data, std::size_t count, const WaveshaperParameters& parameters) noexcept
{
    shapeBatches (data, (int) count, parameters, true);
}

BiquadFilter::Job Waveshaper::dcFilterJob (float* data) noexcept
{
    return { dcFilterEnabled ? &dcFilter : nullptr, data, dcSettings };
}

void Waveshaper::shapeWithRipple (float* data, int n, const WaveshaperParameters& parameters) noexcept
{
    shapeBatches (data, n, parameters, false);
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

void Waveshaper::shapeBatches (float* data, int n, const WaveshaperParameters& parameters, bool withOffset) noexcept
{
    ShaperSlots slots (parameters);
    const bool silentRipple = ! parameters.depth.useBuffer && parameters.depth.value == 0.0f;
    const bool ripple = rippleEnabled && algorithm != Algorithm::hardClip && ! silentRipple;

    switch (algorithm)
    {
        case Algorithm::softClip: shapeAll<Algorithm::softClip> (data, n, slots, withOffset, ripple); break;
        case Algorithm::hyperbolicTangent: shapeAll<Algorithm::hyperbolicTangent> (data, n, slots, withOffset, ripple); break;
        case Algorithm::exponential: shapeAll<Algorithm::exponential> (data, n, slots, withOffset, ripple); break;
        case Algorithm::sinoidFold: shapeAll<Algorithm::sinoidFold> (data, n, slots, withOffset, ripple); break;
        case Algorithm::polynomial2: shapeAll<Algorithm::polynomial2> (data, n, slots, withOffset, ripple); break;
        case Algorithm::polynomial3: shapeAll<Algorithm::polynomial3> (data, n, slots, withOffset, ripple); break;
        case Algorithm::polynomial4: shapeAll<Algorithm::polynomial4> (data, n, slots, withOffset, ripple); break;
        case Algorithm::polynomial5: shapeAll<Algorithm::polynomial5> (data, n, slots, withOffset, ripple); break;
        default: shapeAll<Algorithm::hardClip> (data, n, slots, withOffset, false); break;
    }
}
