// An operator's held-level shapes for AVX-512; the build compiles this unit alone with those flags.
#include "engine/blocks/FmShapeKernel.h"

#if defined(__AVX512F__)
// The AVX-512 counterpart of the AVX2 held-level shape; flatten pulls the whole kernel into this
// entry, so it is compiled for AVX-512.
[[gnu::flatten]] void FmShapeEntries::shapeAvx512 (float* data, const float* modulation, const float* envelope, float gain,
                                                   std::size_t count) noexcept
{
    FmShapeKernel<xsimd::avx512f>::run (data, modulation, envelope, gain, count);
}

[[gnu::flatten]] void FmShapeEntries::heldPhaseShapeAvx512 (float* data, double phase, double increment, const float* modulation,
                                                            const float* envelope, float gain, std::size_t count) noexcept
{
    // Phases come from the row scheme in double precision, giving the same bits as the portable
    // and AVX2 entries.
    FmShapeKernel<xsimd::avx512f>::runHeldPhase (data, phase, increment, modulation, envelope, gain, count);
}

[[gnu::flatten]] void FmShapeEntries::heldPhasesAvx512 (float* data, double phase, double increment, std::size_t count) noexcept
{
    // Only the phases, wrapped as the phasor wraps them.
    FmShapeKernel<xsimd::avx512f>::writeHeldPhases (data, phase, increment, count);
}
#endif
