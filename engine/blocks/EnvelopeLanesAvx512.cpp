// The envelope's approach writer for AVX-512; the build compiles this unit alone with that flag.
#include "engine/blocks/ADSR.h"

#if defined(__AVX512F__)
#include "engine/blocks/EnvelopeLanes.h"

[[gnu::flatten]] void KeltroDSP::ADSR::writeApproachAvx512 (const Approach& approach, float* output, std::size_t count) noexcept
{
    ApproachLanes<xsimd::avx512f>::write (approach, output, count);
}
#endif
