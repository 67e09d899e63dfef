// An operator's held-level shape for AVX2; the build compiles this unit alone with those flags.
#include "engine/blocks/FmShapeKernel.h"

#if defined(__AVX2__)
[[gnu::flatten]] void FmShapeEntries::shapeAvx2 (float* data, const float* modulation, const float* envelope, float gain,
                                                 std::size_t count) noexcept
{
    FmShapeKernel<xsimd::avx2>::run (data, modulation, envelope, gain, count);
}
#endif
