// The lane kernel and the note conversion that feeds it, for AVX-512; the build compiles this unit alone with those flags.
#include "engine/blocks/FmLanes.h"

#if defined(__AVX512F__)
#include "engine/blocks/FmLaneKernel.h"

[[gnu::flatten]] void FmLaneEntries::renderAvx512 (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount,
                                                   std::size_t count) noexcept
{
    FmLaneRenderer<xsimd::avx512f>::render (workspace, voices, voiceCount, count);
}

[[gnu::flatten]] void FmLaneEntries::renderEightLanesAvx512 (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount,
                                                             std::size_t count) noexcept
{
    FmLaneRenderer<xsimd::avx2, xsimd::avx512f>::render (workspace, voices, voiceCount, count);
}

[[gnu::flatten]] void FmLaneEntries::noteFrequenciesAvx512 (float* hz, const float* notes, std::size_t count) noexcept
{
    NoteFrequencyLanes<xsimd::avx512f>::convert (hz, notes, count);
}
#endif
