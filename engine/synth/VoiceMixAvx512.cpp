// The voice mix for AVX-512; the build compiles this unit alone with that flag.
#include "engine/synth/VoiceMix.h"

#if defined(__AVX512F__)
#include "engine/synth/VoiceMixLanes.h"

void VoiceMix::addAvx512 (const Call& call) noexcept
{
    VoiceMixLanes<xsimd::avx512f>::add (call);
}
#endif
