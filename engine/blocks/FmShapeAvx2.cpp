// An operator's held-level shapes for AVX2; the build compiles this unit alone with those flags.
#include "engine/blocks/FmShapeKernel.h"

#if defined(__AVX2__)
// Runs the kernel's held-level shape on AVX2 batches; flatten inlines the kernel's calls here, so
// they are built with this unit's flags.
[[gnu::flatten]] void FmShapeEntries::shapeAvx2 (float* data, const float* modulation, const float* envelope, float gain,
                                                 std::size_t count) noexcept
{
    FmShapeKernel<xsimd::avx2>::run (data, modulation, envelope, gain, count);
}

[[gnu::flatten]] void FmShapeEntries::heldPhaseShapeAvx2 (float* data, double phase, double increment, const float* modulation,
                                                          const float* envelope, float gain, std::size_t count) noexcept
{
    // The phases are worked out in double-precision rows, so they match the other sets' entries
    // bit for bit.
    FmShapeKernel<xsimd::avx2>::runHeldPhase (data, phase, increment, modulation, envelope, gain, count);
}

[[gnu::flatten]] void FmShapeEntries::heldPhasesAvx2 (float* data, double phase, double increment, std::size_t count) noexcept
{
    // Writes only the wrapped phases, for a shape that reads them from data later.
    FmShapeKernel<xsimd::avx2>::writeHeldPhases (data, phase, increment, count);
}
#endif
