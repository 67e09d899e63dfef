// The envelope's approach writer for AVX2; the build compiles this unit alone with that flag.
#include "engine/blocks/ADSR.h"

#if defined(__AVX2__)
#include "engine/blocks/EnvelopeLanes.h"

[[gnu::flatten]] void KeltroDSP::ADSR::writeApproachAvx2 (const Approach& approach, float* output, std::size_t count) noexcept
{
    ApproachLanes<xsimd::avx2>::write (approach, output, count);
}
#endif
