// The voice mix for AVX2; the build compiles this unit alone with that flag.
#include "engine/synth/VoiceMix.h"

#if defined(__AVX2__)
#include "engine/synth/VoiceMixLanes.h"

void VoiceMix::addAvx2 (const Call& call) noexcept
{
    VoiceMixLanes<xsimd::avx2>::add (call);
}
#endif
