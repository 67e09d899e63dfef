// The lane kernel and the note conversion that feeds it, for AVX2; the build compiles this unit alone with that flag.
#include "engine/blocks/FmLanes.h"

#if defined(__AVX2__)
#include "engine/blocks/FmLaneKernel.h"

[[gnu::flatten]] void FmLaneEntries::renderAvx2 (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount,
                                                 std::size_t count) noexcept
{
    FmLaneRenderer<xsimd::avx2>::render (workspace, voices, voiceCount, count);
}

[[gnu::flatten]] void FmLaneEntries::renderFourLanesAvx2 (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount,
                                                          std::size_t count) noexcept
{
    FmLaneRenderer<xsimd::sse4_1, xsimd::avx2>::render (workspace, voices, voiceCount, count);
}

[[gnu::flatten]] void FmLaneEntries::noteFrequenciesAvx2 (float* hz, const float* notes, std::size_t count) noexcept
{
    NoteFrequencyLanes<xsimd::avx2>::convert (hz, notes, count);
}
#endif
