// The lane kernel for AVX2; the build compiles this unit alone with that flag.
#include "engine/blocks/FmLanes.h"

#if defined(__AVX2__)
#include "engine/blocks/FmLaneKernel.h"

[[gnu::flatten]] void FmLaneEntries::renderAvx2 (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount,
                                                 std::size_t count) noexcept
{
    FmLaneRenderer<xsimd::avx2>::render (workspace, voices, voiceCount, count);
}
#endif
