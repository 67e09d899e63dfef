// The output's trim, finite check and meter copy for AVX-512; the build compiles this unit alone with those flags.
#include "engine/blocks/PeakMeter.h"

#if defined(__AVX512F__)
#include "engine/blocks/PeakMeterBatches.h"

[[gnu::flatten]] void PeakMeter::scaleAndPeakAvx512 (float* data, float* copy, float first, float second, std::size_t count,
                                                     std::size_t pieces, float* peaks, bool& fault) noexcept
{
    ScaleAndPeakBatches<xsimd::avx512f>::runPieces (data, copy, first, second, count, pieces, peaks, fault);
}
#endif
