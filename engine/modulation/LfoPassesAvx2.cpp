// The LFO's phase ramp and wave shapes for AVX2; the build compiles this unit alone with that flag.
#include "engine/modulation/Lfo.h"

#if defined(__AVX2__)
#include "engine/modulation/LfoPasses.h"

[[gnu::flatten]] int Lfo::writePhasesAvx2 (float* output, float start, float increment, int from, int n, bool fitsIntegers) noexcept
{
    return LfoLanes<xsimd::avx2>::writePhases (output, start, increment, from, n, fitsIntegers);
}

[[gnu::flatten]] int Lfo::shapeAvx2 (int waveform, float* output, const float* phases, int n) noexcept
{
    return LfoLanes<xsimd::avx2>::shape (waveform, output, phases, n);
}
#endif
