// A slot's straight pass, control-point stretches and root-curve pass for AVX-512; the build compiles this unit alone with that flag.
#include "engine/modulation/ModulationSlot.h"

#if defined(__AVX512F__)
#include "engine/modulation/SlotPasses.h"

[[gnu::flatten]] int ModulationSlot::addStraightAvx512 (const StraightPass& pass) noexcept
{
    return SlotPassLanes<xsimd::avx512f>::add (pass);
}

[[gnu::flatten]] std::uint32_t ModulationSlot::straightStretchesAvx512 (const float* x, int n, float tolerance) noexcept
{
    return SlotPassLanes<xsimd::avx512f>::straightStretches (x, n, tolerance);
}

[[gnu::flatten]] void ModulationSlot::fillStretchesAvx512 (float* target, int n, const float* ends, std::uint32_t lines) noexcept
{
    SlotPassLanes<xsimd::avx512f>::fillStretches (target, n, ends, lines);
}

[[gnu::flatten]] void ModulationSlot::writeRootCurveAvx512 (const RootCurvePass& pass) noexcept
{
    SlotPassLanes<xsimd::avx512f>::writeRootCurve (pass);
}
#endif
