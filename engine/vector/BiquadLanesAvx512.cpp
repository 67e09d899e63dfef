// Biquad sections side by side for AVX-512 foundation; the build compiles this unit alone with that flag.
#include "engine/vector/VectorKit.h"

#if defined(__AVX512F__)
#include "engine/vector/BiquadLanes.h"

[[gnu::flatten]] void VectorKit::biquadTogetherAvx512 (const BiquadSection* sections, int count, int n) noexcept
{
    if (n <= 0)
        return;
    BiquadLaneGroups<xsimd::avx512f>::run (sections, count, n);
}
#endif
