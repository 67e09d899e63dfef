/*
 * Picks which build of the shared ping-pong loop the delay calls: the AVX2 pair or the portable
 * one.
 */
#include "engine/effects/PingPong.h"

#include "engine/effects/PingPongSteps.h"

namespace PingPong
{
    void crossTaps (const Step& step) noexcept
    {
        crossTapsStep<false> (step);
    }

    void crossTapsBlended (const Step& step) noexcept
    {
        crossTapsStep<true> (step);
    }

    Functions forSet (FmLaneKernel::InstructionSet set) noexcept
    {
#if defined(ILVEX_WIDE_LANES)
        if (set != FmLaneKernel::InstructionSet::portable && FmLaneKernel::isAvailable (FmLaneKernel::InstructionSet::avx2))
            return { crossTapsAvx2, crossTapsBlendedAvx2 };
#else
        (void) set;
#endif
        // Portable set, no AVX2 on this CPU or no wide build: the default portable pair.
        return {};
    }
}
