// The dry/wet blend at held gains for AVX-512; the build compiles this unit alone with that flag.
#include "engine/blocks/DryWet.h"

#if defined(__AVX512F__)
#include "engine/blocks/DryWetBatches.h"

[[gnu::flatten]] void KeltroDSP::DryWet::blendHeldAvx512 (const float* dry, const float* wet, float* out, std::size_t count,
                                                          float dryGain, float wetGain, float wetLevel) noexcept
{
    using Blend = HeldBlend<xsimd::avx512f>;
    (wetLevel != 1.0f ? Blend::run<true> : Blend::run<false>) (dry, wet, out, count, dryGain, wetGain, wetLevel);
}
#endif
