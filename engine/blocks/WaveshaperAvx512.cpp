// The drive stage's per-sample passes for AVX-512; the build compiles this unit alone with those flags.
#include "engine/blocks/WaveshaperKernels.h"

#if defined(__AVX512F__)
#include "engine/blocks/DryWetBatches.h"
#include "engine/blocks/WaveshaperBatches.h"

[[gnu::flatten]] void WaveshaperKernels::shapeAvx512 (const ShapeCall& call) noexcept
{
    WaveshaperBatches<xsimd::avx512f>::shape (call);
}

[[gnu::flatten]] void WaveshaperKernels::blendSaturatedAvx512 (const float* dry, const float* wet, float* out, std::size_t count,
                                                               const BlockParameter& mix) noexcept
{
    SaturatedBlend<xsimd::avx512f>::run (dry, wet, out, count, mix);
}
#endif
