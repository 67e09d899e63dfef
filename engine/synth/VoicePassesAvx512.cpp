// The voice passes for AVX-512; the build compiles this unit alone with that flag.
#include "engine/synth/VoicePasses.h"

#if defined(__AVX512F__)
#include "engine/synth/VoicePassLanes.h"

void VoicePasses::mixAvx512 (const MixCall& call) noexcept
{
    VoiceMixLanes<xsimd::avx512f>::mix (call);
}

void VoicePasses::filterModulationAvx512 (const FilterModulationCall& call) noexcept
{
    FilterModulationLanes<xsimd::avx512f>::write (call);
}

void VoicePasses::vibratoAvx512 (const VibratoCall& call) noexcept
{
    VibratoLanes<xsimd::avx512f>::add (call);
}
#endif
