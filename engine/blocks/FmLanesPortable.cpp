// The lane kernel for the instruction set the whole build targets (SSE2 on x86-64).
#include "engine/blocks/FmLaneKernel.h"

[[gnu::flatten]] void FmLaneEntries::renderPortable (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount,
                                                     std::size_t count) noexcept
{
    FmLaneRenderer<xsimd::default_arch>::render (workspace, voices, voiceCount, count);
}
