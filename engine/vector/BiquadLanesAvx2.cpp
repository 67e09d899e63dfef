// Biquad sections side by side, and the weighted sums of smoothers read once a chunk, for AVX2; the build compiles this unit alone with that flag.
#include "engine/vector/VectorKit.h"

#if defined(__AVX2__)
#include "engine/vector/BiquadLanes.h"
#include "engine/vector/WeightedSums.h"

[[gnu::flatten]] void VectorKit::biquadTogetherAvx2 (const BiquadSection* sections, int count, int n) noexcept
{
    if (n <= 0)
        return;
    BiquadLaneGroups<xsimd::avx2>::run (sections, count, n);
}

void VectorKit::chunkWeightedSumsAvx2 (const float* source, const float* addend, const double* wFirst,
                                       const double* wSecond, int longest, int n, int every, WeightedSums* sums) noexcept
{
    chunkWeightedSumsFor<SumWidth::avx2> (source, addend, wFirst, wSecond, longest, n, every, sums);
}
#endif
