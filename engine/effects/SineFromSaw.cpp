#include "engine/effects/SineFromSaw.h"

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
#if defined(ILVEX_WIDE_LANES)
        if (set != FmLaneKernel::InstructionSet::portable && FmLaneKernel::isAvailable (FmLaneKernel::InstructionSet::avx2))
            return fromPhasesAvx2;
#else
        (void) set;
#endif
        return fromPhases;
    }
}
