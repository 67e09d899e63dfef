/*
 * Blends dry and wet signals in one of three ways. A held mix goes to a held-gain blender picked
 * once for the CPU. A moving mix with straight gains is blended per sample in batches. A moving
 * mix with curved gains builds per-sample gain buffers in vector passes. Held and per-sample gains
 * both come from gainsFor in DryWetBatches.h, so the same mix gives the same gains on either path.
 */
#include "engine/blocks/DryWet.h"

#include "engine/blocks/BlockOperations.h"
#include "engine/blocks/DryWetBatches.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>

namespace KeltroDSP
{
    namespace
    {
        // The wet signal at its level (a level of 1, `levelled` false, leaves it as it is).
        template <bool levelled, typename Value>
        Value atLevel (const Value& wet, float wetLevel) noexcept
        {
            return levelled ? wet * Value (wetLevel) : wet;
        }

        // Whole batches come first and the scalar loop takes the remainder. For example, with 8
        // lanes and 20 samples, samples 0 to 15 go in two batches and 16 to 19 one by one. out may
        // alias dry or wet because each sample is loaded before it is stored.
        template <bool centred, bool levelled>
        void blendStraight (const float* dry, const float* wet, float* out, std::size_t count, const float* mix,
                            float wetLevel) noexcept
        {
            using Batch = VectorKernels::Batch;
            std::size_t i = 0;
            for (; i + Batch::size <= count; i += Batch::size)
                blend<centred> (Batch::load_unaligned (dry + i), atLevel<levelled> (Batch::load_unaligned (wet + i), wetLevel),
                                Batch::load_unaligned (mix + i))
                    .store_unaligned (out + i);
            for (; i < count; ++i)
                out[i] = blend<centred> (dry[i], atLevel<levelled> (wet[i], wetLevel), mix[i]);
        }
    }

    // The levelled instantiation is chosen only when wetLevel differs from 1, which spares the
    // extra multiply otherwise.
    void DryWet::blendHeldPortable (const float* dry, const float* wet, float* out, std::size_t count, float dryGain,
                                    float wetGain, float wetLevel) noexcept
    {
        using Blend = HeldBlend<xsimd::default_arch>;
        (wetLevel != 1.0f ? Blend::run<true> : Blend::run<false>) (dry, wet, out, count, dryGain, wetGain, wetLevel);
    }

    // AVX-512 is taken only when it is asked for, compiled in and available on this CPU. Otherwise
    // ILVEX_AVX2_OR_BASELINE settles between AVX2 and the portable blender.
    DryWet::HeldBlender DryWet::heldBlenderFor (FmLaneKernel::InstructionSet set) noexcept
    {
#if defined(ILVEX_WIDE_LANES)
        if (set == FmLaneKernel::InstructionSet::avx512 && FmLaneKernel::isAvailable (set))
            return blendHeldAvx512;
#endif
        return ILVEX_AVX2_OR_BASELINE (set, blendHeldAvx2, blendHeldPortable);
    }

    void blendSaturated (const float* dry, const float* wet, float* out, std::size_t count, const BlockParameter& mix) noexcept
    {
        SaturatedBlend<xsimd::default_arch>::run (dry, wet, out, count, mix);
    }

    bool DryWet::heldGains (const float* mix, std::size_t count, float& heldDry, float& heldWet, bool mixHolds) const noexcept
    {
        // Curved centred gains have no held form, and an empty call has no mix[0] to read. Unless
        // the owner vouches that the mix holds, allEqual scans the whole mix.
        if ((fullLevelAtCentre && curvedGains) || count == 0 || ! (mixHolds || VectorKernels::allEqual (mix, count)))
            return false;
        if (fullLevelAtCentre)
            gainsFor<true> (mix[0], heldDry, heldWet);
        else
            gainsFor<false> (mix[0], heldDry, heldWet);
        return true;
    }

    void DryWet::process (const float* dry, const float* wet, float* out, std::size_t count, const float* mix,
                          float wetLevel, bool mixHolds) noexcept
    {
        const bool levelled = wetLevel != 1.0f;
        float heldDryGain = 0.0f, heldWetGain = 0.0f;
        // heldBlender was chosen at construction, so this path does no dispatch work per call.
        if (heldGains (mix, count, heldDryGain, heldWetGain, mixHolds))
        {
            heldBlender (dry, wet, out, count, heldDryGain, heldWetGain, wetLevel);
            return;
        }

        // Without curved gains, the gains are worked out per sample inside the blend pass, so no
        // gain buffers are filled.
        if (! (fullLevelAtCentre && curvedGains))
        {
            if (fullLevelAtCentre)
                (levelled ? blendStraight<true, true> : blendStraight<true, false>) (dry, wet, out, count, mix, wetLevel);
            else
                (levelled ? blendStraight<false, true> : blendStraight<false, false>) (dry, wet, out, count, mix, wetLevel);
            return;
        }

        const int n = (int) count;
        float* w = mixAmount.get();
        float* dryG = dryGain.get();
        float* wetG = wetGain.get();

        // The curved path computes w = clamp(mix / 100), a wet gain of clamp(2w) and a dry gain of
        // clamp(2 - 2w), each raised to curveExponent. For example, mix 75 gives w 0.75, a wet
        // gain of 1, and a dry gain of 0.5 raised to 1.5, about 0.354.
        VectorKit::multiplyConstant (w, mix, 0.01f, n);
        VectorKit::clamp (w, w, 0.0f, 1.0f, n);
        VectorKit::multiplyConstant (wetG, w, 2.0f, n);
        VectorKit::clamp (wetG, wetG, 0.0f, 1.0f, n);
        VectorKit::multiplyConstant (dryG, w, -2.0f, n);
        VectorKit::addConstant (dryG, dryG, 2.0f, n);
        VectorKit::clamp (dryG, dryG, 0.0f, 1.0f, n);
        VectorKit::pow (wetG, wetG, curveExponent.get(), n);
        VectorKit::pow (dryG, dryG, curveExponent.get(), n);

        // The wet product goes into its gain buffer first so that out may alias dry or wet; the
        // mix amounts are spent, so their buffer takes the wet signal at its level.
        if (wetLevel != 1.0f)
        {
            VectorKit::multiplyConstant (w, wet, wetLevel, n);
            wet = w;
        }
        VectorKit::multiply (wetG, wet, wetG, n);
        // The last pass combines dry, its gain buffer and the weighted wet held in wetG into out.
        multiplyAdd (dry, dryG, wetG, out, count);
    }
}
