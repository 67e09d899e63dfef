// Biquad sections side by side for AVX2; the build compiles this unit alone with that flag.
#include "engine/vector/VectorKit.h"

#if defined(__AVX2__)
#include "engine/vector/BiquadLanes.h"

[[gnu::flatten]] void VectorKit::biquadTogetherAvx2 (const BiquadSection* sections, int count, int n) noexcept
{
    if (n <= 0)
        return;
    BiquadLaneGroups<xsimd::avx2>::run (sections, count, n);
}
#endif
