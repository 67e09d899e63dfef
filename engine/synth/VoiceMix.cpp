/*
 * Holds the portable voice mix and picks an entry per instruction set; without ILVEX_WIDE_LANES,
 * or for any other set, the portable one is returned.
 */
#include "engine/synth/VoiceMix.h"

#include "engine/synth/VoiceMixLanes.h"

void VoiceMix::addPortable (const Call& call) noexcept
{
    VoiceMixLanes<xsimd::default_arch>::add (call);
}

VoiceMix::Function VoiceMix::forInstructionSet (FmLaneKernel::InstructionSet set) noexcept
{
    switch (set)
    {
#if defined(ILVEX_WIDE_LANES)
        case FmLaneKernel::InstructionSet::avx2: return &addAvx2;
        case FmLaneKernel::InstructionSet::avx512: return &addAvx512;
#endif
        default: return &addPortable;
    }
}
