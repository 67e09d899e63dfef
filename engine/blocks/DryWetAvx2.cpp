// The dry/wet blend at held gains for AVX2; the build compiles this unit alone with that flag.
#include "engine/blocks/DryWet.h"

#if defined(__AVX2__)
#include "engine/blocks/DryWetBatches.h"

[[gnu::flatten]] void KeltroDSP::DryWet::blendHeldAvx2 (const float* dry, const float* wet, float* out, std::size_t count,
                                                        float dryGain, float wetGain, float wetLevel) noexcept
{
    using Blend = HeldBlend<xsimd::avx2>;
    (wetLevel != 1.0f ? Blend::run<true> : Blend::run<false>) (dry, wet, out, count, dryGain, wetGain, wetLevel);
}
#endif
