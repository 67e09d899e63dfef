// The reverb network's step for AVX-512: eight samples at a time as the AVX2 unit takes them,
// the low-passes (and a side section) in this set's registers; the build compiles this unit
// alone with that flag.
#include "engine/effects/Reverb.h"

#if defined(__AVX512F__)
#include "engine/effects/ReverbMixSteps.h"

[[gnu::flatten]] void KeltroDSP::Reverb::mixAvx512 (const Mix& call) noexcept
{
    if (call.side != nullptr)
        dampAndMixEights<EightLanes, true> (call);
    else
        dampAndMixEights<EightLanes, false> (call);
}
#endif
