// The voice passes for AVX2; the build compiles this unit alone with that flag.
#include "engine/synth/VoicePasses.h"

#if defined(__AVX2__)
#include "engine/synth/VoicePassLanes.h"

void VoicePasses::mixAvx2 (const MixCall& call) noexcept
{
    VoiceMixLanes<xsimd::avx2>::mix (call);
}

void VoicePasses::filterModulationAvx2 (const FilterModulationCall& call) noexcept
{
    FilterModulationLanes<xsimd::avx2>::write (call);
}

void VoicePasses::vibratoAvx2 (const VibratoCall& call) noexcept
{
    VibratoLanes<xsimd::avx2>::add (call);
}
#endif
