// The reverb network's mix sixteen samples at a time for AVX-512; the build compiles this unit
// alone with that flag.
#include "engine/effects/Reverb.h"

#if defined(__AVX512F__)
#include "engine/effects/ReverbMixSteps.h"

#include <xsimd/xsimd.hpp>

[[gnu::flatten]] void KeltroDSP::Reverb::mixAvx512 (const Mix& call) noexcept
{
    mixBatches<xsimd::batch<float, xsimd::avx512f>> (call);
}
#endif
