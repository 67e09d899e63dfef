// An operator's held-level shape for AVX-512; the build compiles this unit alone with those flags.
#include "engine/blocks/FmShapeKernel.h"

#if defined(__AVX512F__)
[[gnu::flatten]] void FmShapeEntries::shapeAvx512 (float* data, const float* modulation, const float* envelope, float gain,
                                                   std::size_t count) noexcept
{
    FmShapeKernel<xsimd::avx512f>::run (data, modulation, envelope, gain, count);
}
#endif
