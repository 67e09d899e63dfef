// The LFO sine sixteen phases at a time for AVX-512; the build compiles this unit alone with that
// flag.
#include "engine/effects/SineFromSaw.h"

#if defined(__AVX512F__)
#include "engine/effects/SineFromSawSteps.h"

[[gnu::flatten]] void SineFromSaw::fromPhasesAvx512 (float* output, const float* phases, std::size_t count) noexcept
{
    sinesFromPhases<xsimd::batch<float, xsimd::avx512f>> (output, phases, count);
}
#endif
