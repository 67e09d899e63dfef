// A slot's straight pass, control-point stretches and root-curve pass for AVX2; the build compiles this unit alone with that flag.
#include "engine/modulation/ModulationSlot.h"

#if defined(__AVX2__)
#include "engine/modulation/SlotPasses.h"

[[gnu::flatten]] int ModulationSlot::addStraightAvx2 (const StraightPass& pass) noexcept
{
    return SlotPassLanes<xsimd::avx2>::add (pass);
}

[[gnu::flatten]] std::uint32_t ModulationSlot::straightStretchesAvx2 (const float* x, int n, float tolerance) noexcept
{
    return SlotPassLanes<xsimd::avx2>::straightStretches (x, n, tolerance);
}

[[gnu::flatten]] void ModulationSlot::fillStretchesAvx2 (float* target, int n, const float* ends, std::uint32_t lines) noexcept
{
    SlotPassLanes<xsimd::avx2>::fillStretches (target, n, ends, lines);
}

[[gnu::flatten]] void ModulationSlot::writeRootCurveAvx2 (const RootCurvePass& pass) noexcept
{
    SlotPassLanes<xsimd::avx2>::writeRootCurve (pass);
}
#endif
