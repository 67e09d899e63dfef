// The LFO's phase ramp and wave shapes for AVX-512; the build compiles this unit alone with that flag.
#include "engine/modulation/Lfo.h"

#if defined(__AVX512F__)
#include "engine/modulation/LfoPasses.h"

[[gnu::flatten]] int Lfo::writePhasesAvx512 (float* output, float start, float increment, int from, int n, bool fitsIntegers) noexcept
{
    return LfoLanes<xsimd::avx512f>::writePhases (output, start, increment, from, n, fitsIntegers);
}

[[gnu::flatten]] int Lfo::shapeAvx512 (int waveform, float* output, const float* phases, int n) noexcept
{
    return LfoLanes<xsimd::avx512f>::shape (waveform, output, phases, n);
}
#endif
