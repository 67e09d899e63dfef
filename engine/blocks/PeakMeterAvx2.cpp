// The output's trim, finite check and meter copy for AVX2; the build compiles this unit alone with those flags.
#include "engine/blocks/PeakMeter.h"

#if defined(__AVX2__)
#include "engine/blocks/PeakMeterBatches.h"

[[gnu::flatten]] void PeakMeter::scaleAndPeakAvx2 (float* data, float* copy, float first, float second, std::size_t count,
                                                   std::size_t pieces, float* peaks, bool& fault) noexcept
{
    ScaleAndPeakBatches<xsimd::avx2>::runPieces (data, copy, first, second, count, pieces, peaks, fault);
}
#endif
