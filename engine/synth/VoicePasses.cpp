/*
 * Holds the portable entries of the three voice passes and hands out, per instruction set, a
 * Passes of matching entries; unless ILVEX_WIDE_LANES is defined, every set gets the portable
 * three.
 */
#include "engine/synth/VoicePasses.h"

#include "engine/synth/VoicePassLanes.h"

void VoicePasses::mixPortable (const MixCall& call) noexcept
{
    VoiceMixLanes<xsimd::default_arch>::mix (call);
}

void VoicePasses::filterModulationPortable (const FilterModulationCall& call) noexcept
{
    FilterModulationLanes<xsimd::default_arch>::write (call);
}

void VoicePasses::vibratoPortable (const VibratoCall& call) noexcept
{
    VibratoLanes<xsimd::default_arch>::add (call);
}

VoicePasses::Passes VoicePasses::forInstructionSet (FmLaneKernel::InstructionSet set) noexcept
{
    switch (set)
    {
#if defined(ILVEX_WIDE_LANES)
        case FmLaneKernel::InstructionSet::avx2: return { &mixAvx2, &filterModulationAvx2, &vibratoAvx2 };
        case FmLaneKernel::InstructionSet::avx512: return { &mixAvx512, &filterModulationAvx512, &vibratoAvx512 };
#endif
        default: return { &mixPortable, &filterModulationPortable, &vibratoPortable };
    }
}

// Takes the set FmLaneKernel::widestAvailable gives and looks up its passes through
// forInstructionSet.
VoicePasses::Passes VoicePasses::widest() noexcept
{
    return forInstructionSet (FmLaneKernel::widestAvailable());
}
