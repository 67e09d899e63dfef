// A slot's straight pass for AVX2; the build compiles this unit alone with that flag.
#include "engine/modulation/ModulationSlot.h"

#if defined(__AVX2__)
#include "engine/modulation/SlotPasses.h"

[[gnu::flatten]] int ModulationSlot::addStraightAvx2 (const StraightPass& pass) noexcept
{
    return SlotPassLanes<xsimd::avx2>::add (pass);
}
#endif
