// The drive stage's per-sample passes for AVX2; the build compiles this unit alone with that flag.
#include "engine/blocks/WaveshaperKernels.h"

#if defined(__AVX2__)
#include "engine/blocks/DryWetBatches.h"
#include "engine/blocks/WaveshaperBatches.h"

[[gnu::flatten]] void WaveshaperKernels::shapeAvx2 (const ShapeCall& call) noexcept
{
    WaveshaperBatches<xsimd::avx2>::shape (call);
}

[[gnu::flatten]] void WaveshaperKernels::blendSaturatedAvx2 (const float* dry, const float* wet, float* out, std::size_t count,
                                                             const BlockParameter& mix) noexcept
{
    SaturatedBlend<xsimd::avx2>::run (dry, wet, out, count, mix);
}
#endif
