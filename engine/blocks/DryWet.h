#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/FmLanes.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"

namespace KeltroDSP
{
    // Blends a dry and a wet signal by a per-sample amount in percent.
    //
    // With fullLevelAtCentre both sides stay at full level at 50 % and fade out towards their
    // far end; otherwise the blend is linear (dry 1 - w, wet w). curvedGains raises the centred
    // gains to the power 1.5; it only applies together with fullLevelAtCentre.
    class DryWet : public ProcessBlock
    {
    public:
        // out may be the same buffer as dry or wet; mix holds `count` amounts (0..100, clamped).
        // The wet signal is heard at wetLevel times its level (before its blend gain). An owner
        // that knows its mix holds for the call says so in mixHolds, sparing the scan for it.
        void process (const float* dry, const float* wet, float* out, std::size_t count, const float* mix,
                      float wetLevel = 1.0f, bool mixHolds = false) noexcept;

        // The gains process blends with when the mix holds for the whole call (the usual case):
        // out = dry * heldDry + wet * heldWet. False when the mix moves or the gains are curved.
        // For owners that blend in a pass of their own; `mixHolds` says the owner knows the mix
        // holds, so it is not scanned.
        bool heldGains (const float* mix, std::size_t count, float& heldDry, float& heldWet, bool mixHolds = false) const noexcept;

        bool fullLevelAtCentre = true;
        bool curvedGains = true;

        // The blend at held gains, the wet side at `wetLevel`: several samples per instruction;
        // the AVX2 and AVX-512 ones (defined where the build compiles its wide units, x86-64,
        // and to be called only on a CPU that runs AVX2, AVX-512 foundation) give the same
        // samples.
        using HeldBlender = void (*) (const float* dry, const float* wet, float* out, std::size_t count, float dryGain,
                                      float wetGain, float wetLevel) noexcept;
        static void blendHeldPortable (const float* dry, const float* wet, float* out, std::size_t count, float dryGain,
                                       float wetGain, float wetLevel) noexcept;
        static void blendHeldAvx2 (const float* dry, const float* wet, float* out, std::size_t count, float dryGain,
                                   float wetGain, float wetLevel) noexcept;
        static void blendHeldAvx512 (const float* dry, const float* wet, float* out, std::size_t count, float dryGain,
                                     float wetGain, float wetLevel) noexcept;
        // The widest of them `set`, this CPU and this build allow.
        static HeldBlender heldBlenderFor (FmLaneKernel::InstructionSet set) noexcept;

    private:
        HeldBlender heldBlender = heldBlenderFor (FmLaneKernel::InstructionSet::avx512);
        WorkBuffer mixAmount;
        WorkBuffer dryGain;
        WorkBuffer wetGain;
        WorkBuffer curveExponent { 1.5f };
    };

    // The blend of a DryWet with full level at the centre and straight gains, its wet side put
    // through tanh on the way in, in one pass: the values of VectorKit::tanh into a buffer
    // followed by that blend. mix is held or per sample; out may be the same buffer as dry or wet.
    void blendSaturated (const float* dry, const float* wet, float* out, std::size_t count, const BlockParameter& mix) noexcept;
}
