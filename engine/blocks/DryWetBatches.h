#pragma once

// The straight dry/wet blend's arithmetic, for a float or a batch of any width, and the saturated
// blend on it. Included by DryWet.cpp and by the units that compile the drive stage's passes for
// one instruction set each; everything lives in an anonymous namespace and each entry point
// inlines it whole, so no code compiled for a wide set is ever shared with a narrower unit.

#include "engine/blocks/BlockParameter.h"
#include "engine/vector/ArchKernels.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace
{
    // min and max as the batch instructions take them, the second value when either is NaN, so
    // that a sample in a scalar tail gives what it gives in a batch lane.
    template <typename Value>
    Value lower (const Value& a, const Value& b) noexcept
    {
        if constexpr (std::is_same_v<Value, float>)
            return a < b ? a : b;
        else
            return xsimd::min (a, b);
    }

    template <typename Value>
    Value higher (const Value& a, const Value& b) noexcept
    {
        if constexpr (std::is_same_v<Value, float>)
            return a > b ? a : b;
        else
            return xsimd::max (a, b);
    }

    // The blend without curved gains in one pass, with the arithmetic of DryWet's buffer passes
    // (out may alias dry or wet: each sample is read before it is written).
    template <bool centred, typename Value>
    void gainsFor (const Value& mix, Value& dryGain, Value& wetGain) noexcept
    {
        const Value zero (0.0f), one (1.0f);
        const Value w = higher (lower (mix * Value (0.01f), one), zero);
        wetGain = centred ? higher (lower (w * Value (2.0f), one), zero) : w;
        dryGain = centred ? higher (lower (w * Value (-2.0f) + Value (2.0f), one), zero) : one - w;
    }

    template <bool centred, typename Value>
    Value blend (const Value& dry, const Value& wet, const Value& mix) noexcept
    {
        Value dryGain, wetGain;
        gainsFor<centred> (mix, dryGain, wetGain);
        return dry * dryGain + wet * wetGain;
    }

    // A mix that holds for the whole call blends with one pair of gains, the very gains blend
    // works out per sample, a batch of Arch at a time; the wet side at `wetLevel` when levelled.
    template <class Arch>
    struct HeldBlend
    {
        template <bool levelled>
        static void run (const float* dry, const float* wet, float* out, std::size_t count, float dryGain, float wetGain,
                         float wetLevel) noexcept
        {
            using Batch = xsimd::batch<float, Arch>;
            const auto atLevel = [wetLevel] (const auto& value) { return levelled ? value * wetLevel : value; };
            const Batch dryBatch (dryGain), wetBatch (wetGain);
            std::size_t i = 0;
            for (; i + Batch::size <= count; i += Batch::size)
                (Batch::load_unaligned (dry + i) * dryBatch + atLevel (Batch::load_unaligned (wet + i)) * wetBatch)
                    .store_unaligned (out + i);
            for (; i < count; ++i)
                out[i] = dry[i] * dryGain + atLevel (wet[i]) * wetGain;
        }
    };

    // KeltroDSP::blendSaturated a batch of Arch at a time.
    template <class Arch>
    struct SaturatedBlend
    {
        static void run (const float* dry, const float* wet, float* out, std::size_t count, const BlockParameter& mix) noexcept
        {
            if (count == 0)
                return;
            using Batch = xsimd::batch<float, Arch>;
            constexpr std::size_t batchSize = Batch::size;
            const std::size_t whole = count - count % batchSize;
            const bool held = ! mix.useBuffer;
            const float* amounts = held ? &mix.value : mix.buffer;

            // The ragged end's wet samples go through tanh in a padded batch, so a sample's result
            // never depends on where it sits.
            alignas (64) float tail[batchSize] = {};
            std::copy (wet + whole, wet + count, tail);
            VectorKernels::tanh (Batch::load_aligned (tail)).store_aligned (tail);

            // A mix that holds for the whole call blends with one pair of gains, as DryWet::process
            // does (a NaN takes the per-sample path there).
            if (held || mix.holds ? amounts[0] == amounts[0] : VectorKernels::allEqualOn<Arch> (amounts, count))
            {
                float dryGain = 0.0f, wetGain = 0.0f;
                gainsFor<true> (amounts[0], dryGain, wetGain);
                const Batch dryBatch (dryGain), wetBatch (wetGain);
                for (std::size_t i = 0; i < whole; i += batchSize)
                    (Batch::load_unaligned (dry + i) * dryBatch + VectorKernels::tanh (Batch::load_unaligned (wet + i)) * wetBatch)
                        .store_unaligned (out + i);
                for (std::size_t i = whole; i < count; ++i)
                    out[i] = dry[i] * dryGain + tail[i - whole] * wetGain;
                return;
            }

            for (std::size_t i = 0; i < whole; i += batchSize)
                blend<true> (Batch::load_unaligned (dry + i), VectorKernels::tanh (Batch::load_unaligned (wet + i)),
                             held ? Batch (amounts[0]) : Batch::load_unaligned (amounts + i))
                    .store_unaligned (out + i);
            for (std::size_t i = whole; i < count; ++i)
                out[i] = blend<true> (dry[i], tail[i - whole], amounts[held ? 0 : i]);
        }
    };
}
