#pragma once

// The body of the waveshaper's static part (input offset, curve and ripple), included only by
// the units that compile it for one instruction set each (Waveshaper.cpp, WaveshaperAvx2.cpp,
// WaveshaperAvx512.cpp). Everything lives in an anonymous namespace and each entry point inlines
// it whole, so no code compiled for a wide set is ever shared with a unit built for a narrower
// one. Every lane does the same operations whatever the width, so all units give the same bits.

#include "engine/blocks/Waveshaper.h"
#include "engine/vector/ArchKernels.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <array>

namespace
{
    template <class Arch>
    struct WaveshaperBatches
    {
        using Batch = xsimd::batch<float, Arch>;
        static constexpr int batchSize = (int) Batch::size;

        // A slot a batch at a time: its buffer's values or its constant, with `scaled` as
        // value * factor + add (the two roundings of a multiply and an add, per sample or once).
        // A buffer its owner knows to hold one value counts as that constant.
        template <bool scaled>
        class SlotBatches
        {
        public:
            SlotBatches (const BlockParameter& slot, float factor = 1.0f, float add = 0.0f) noexcept
                : values (slot.useBuffer && ! slot.holds ? slot.buffer : nullptr),
                  factorBatch (factor),
                  addBatch (add),
                  constant (scaled ? heldValue (slot) * factor + add : heldValue (slot))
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
            // The constant, or a held buffer's value; a per-sample buffer's is never read.
            static float heldValue (const BlockParameter& slot) noexcept
            {
                if (! slot.useBuffer)
                    return slot.value;
                return slot.holds ? slot.buffer[0] : 0.0f;
            }

            const float* values;
            Batch factorBatch, addBatch, constant;
        };

        // upper bound first, then the lower one, as VectorKit::clamp
        static Batch clamped (const Batch& x, float low, float high) noexcept
        {
            const Batch lowBatch (low), highBatch (high);
            const Batch upper = xsimd::select (highBatch < x, highBatch, x);
            return xsimd::select (upper < lowBatch, lowBatch, upper);
        }

        // T2..T5 in Horner form over y = x^2 (c0 y^k + ... + ck, times x for the odd ones), limited
        // to -1..1. A huge input thus overflows to an infinity that the limit catches, never to
        // inf - inf = NaN.
        template <std::size_t count>
        static Batch chebyshev (const Batch& x, const std::array<float, count>& coefficients, bool odd) noexcept
        {
            const Batch y = x * x;
            Batch sum (coefficients[0]);
            for (std::size_t c = 1; c < count; ++c)
                sum = sum * y + Batch (coefficients[c]);
            return clamped (odd ? x * sum : sum, -1.0f, 1.0f);
        }

        // One batch through an algorithm's curve; k = 10 * strength + 0.5 and tanh (k).
        template <int algorithm>
        static Batch shaped (const Batch& x, const Batch& k, const Batch& tanhOfK) noexcept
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
                // sin (x pi / 2): the input arrives halved (inputScale).
                return VectorKernels::sinOfHalfCycles (x);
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

        // What an algorithm's curve multiplies its input by first, taken into the input gain and
        // the offset instead: halving both halves their sum exactly.
        template <int algorithm>
        static constexpr float inputScale = algorithm == Waveshaper::Algorithm::sinoidFold ? 0.5f : 1.0f;

        // Everything the shaper reads besides the signal, a batch at a time; the offset comes
        // scaled by the curve's inputScale.
        struct Slots
        {
            Slots (const WaveshaperParameters& parameters, float offsetScale) noexcept
                : offset (parameters.offset, 0.01f * offsetScale, 0.0f),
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

        // The whole static part: input gain and offset, curve and ripple, each sample with the
        // same operations, in the same order, whether its settings hold or move. The ragged end
        // goes through a padded batch, so a sample's result never depends on where it sits.
        template <int algorithm, bool ripple>
        static void shapeAll (const WaveshaperKernels::ShapeCall& call, Slots& slots) noexcept
        {
            const bool tanhCurve = algorithm == Waveshaper::Algorithm::hyperbolicTangent;
            const Batch constantTanhOfK = tanhCurve && ! slots.steepness.perSample() ? VectorKernels::tanh (slots.steepness.at (0))
                                                                                     : Batch (1.0f);
            const bool withOffset = call.withOffset;
            const Batch inputGain (call.inputGain * inputScale<algorithm>);
            const auto curve = [&] (Batch x, int i) noexcept {
                x = x * inputGain;
                if (withOffset)
                    x = x + slots.offset.at (i);
                const Batch k = slots.steepness.at (i);
                const Batch tanhOfK = tanhCurve && slots.steepness.perSample() ? VectorKernels::tanh (k) : constantTanhOfK;
                return shaped<algorithm> (x, k, tanhOfK);
            };
            // The ripple's factors, worked out once where their settings hold.
            const Batch five (5.0f), threeTenths (0.3f);
            const Batch heldRate = slots.density.at (0) * five, heldDepth = slots.depth.at (0) * threeTenths;
            const auto rippled = [&] (const Batch& s, int i) noexcept {
                // sin (5 pi * density * s)
                const Batch rate = slots.density.perSample() ? slots.density.at (i) * five : heldRate;
                const Batch depth = slots.depth.perSample() ? slots.depth.at (i) * threeTenths : heldDepth;
                return s + VectorKernels::sinOfHalfCycles (rate * s) * depth;
            };

            // The ripple reads the curve's result, so each is a long chain of dependent steps:
            // in two passes the processor works on several batches of one at once.
            const float* source = call.source;
            float* out = call.out;
            const int n = call.count;
            const int whole = n - n % batchSize;
            for (int i = 0; i < whole; i += batchSize)
                curve (Batch::load_unaligned (source + i), i).store_unaligned (out + i);
            if constexpr (ripple)
                for (int i = 0; i < whole; i += batchSize)
                    rippled (Batch::load_unaligned (out + i), i).store_unaligned (out + i);

            if (whole < n)
            {
                alignas (64) float tail[batchSize] = {};
                alignas (64) float slotTails[4][batchSize] = {};
                std::copy (source + whole, source + n, tail);
                slots.readTail (whole, n, slotTails);
                Batch s = curve (Batch::load_aligned (tail), 0);
                if constexpr (ripple)
                    s = rippled (s, 0);
                s.store_aligned (tail);
                std::copy (tail, tail + (n - whole), out + whole);
            }
        }

        template <int algorithm>
        static void shapeAll (const WaveshaperKernels::ShapeCall& call) noexcept
        {
            Slots slots (*call.parameters, inputScale<algorithm>);
            if (call.ripple)
                shapeAll<algorithm, true> (call, slots);
            else
                shapeAll<algorithm, false> (call, slots);
        }

        static void shape (const WaveshaperKernels::ShapeCall& call) noexcept
        {
            using A = Waveshaper::Algorithm;
            if (call.count <= 0)
                return;
            switch (call.algorithm)
            {
                case A::softClip: shapeAll<A::softClip> (call); break;
                case A::hyperbolicTangent: shapeAll<A::hyperbolicTangent> (call); break;
                case A::exponential: shapeAll<A::exponential> (call); break;
                case A::sinoidFold: shapeAll<A::sinoidFold> (call); break;
                case A::polynomial2: shapeAll<A::polynomial2> (call); break;
                case A::polynomial3: shapeAll<A::polynomial3> (call); break;
                case A::polynomial4: shapeAll<A::polynomial4> (call); break;
                case A::polynomial5: shapeAll<A::polynomial5> (call); break;
                default:
                {
                    Slots slots (*call.parameters, inputScale<A::hardClip>);
                    shapeAll<A::hardClip, false> (call, slots);
                    break;
                }
            }
        }
    };
}
