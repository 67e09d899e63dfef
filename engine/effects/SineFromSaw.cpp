/*
 * Builds the portable LFO sine from the shared steps and picks, by instruction set, which of its
 * three compiled forms callers run.
 */
#include "engine/effects/SineFromSaw.h"

#include "engine/effects/EffectSets.h"
#include "engine/effects/SineFromSawSteps.h"

#include "engine/vector/VectorKernels.h"

namespace SineFromSaw
{
    void fromPhases (float* output, const float* phases, std::size_t count) noexcept
    {
        sinesFromPhases<VectorKernels::Batch> (output, phases, count);
    }

    Function forSet (FmLaneKernel::InstructionSet set) noexcept
    {
        return ILVEX_WIDEST_EFFECT_UNIT (set, fromPhasesAvx512, fromPhasesAvx2, fromPhases);
    }
}
