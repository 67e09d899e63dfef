// A slot's straight pass for AVX-512; the build compiles this unit alone with that flag.
#include "engine/modulation/ModulationSlot.h"

#if defined(__AVX512F__)
#include "engine/modulation/SlotPasses.h"

[[gnu::flatten]] int ModulationSlot::addStraightAvx512 (const StraightPass& pass) noexcept
{
    return SlotPassLanes<xsimd::avx512f>::add (pass);
}
#endif
