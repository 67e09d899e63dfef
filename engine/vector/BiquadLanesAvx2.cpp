// Biquad sections side by side for AVX2; the build compiles this unit alone with that flag.
#include "engine/vector/VectorKit.h"

#if defined(__AVX2__)
#include "engine/vector/BiquadLanes.h"

[[gnu::flatten]] void VectorKit::biquadTogetherAvx2 (const BiquadSection* sections, int count, int n) noexcept
{
    if (n <= 0)
        return;
    int s = BiquadLaneGroups<xsimd::avx2>::run (sections, count, n);
    s += BiquadLaneGroups<xsimd::sse2>::run (sections + s, count - s, n);
    if (s < count)
        biquad (sections[s].dst, sections[s].src, n, sections[s].taps, *sections[s].state);
}
#endif
