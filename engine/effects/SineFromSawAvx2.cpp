// The LFO sine eight phases at a time for AVX2; the build compiles this unit alone with that flag.
#include "engine/effects/SineFromSaw.h"

#if defined(__AVX2__)
#include "engine/effects/SineFromSawSteps.h"

[[gnu::flatten]] void SineFromSaw::fromPhasesAvx2 (float* output, const float* phases, std::size_t count) noexcept
{
    sinesFromPhases<xsimd::batch<float, xsimd::avx2>> (output, phases, count);
}
#endif
