// The reverb network's step eight samples at a time for AVX2; the build compiles this unit alone
// with that flag.
#include "engine/effects/Reverb.h"

#if defined(__AVX2__)
#include "engine/effects/ReverbMixSteps.h"

[[gnu::flatten]] void KeltroDSP::Reverb::mixAvx2 (const Mix& call) noexcept
{
    if (call.side != nullptr)
        runSide (StereoBiquad::sectionAvx2, call);
    dampAndMixEights<FourLanes, false> (call);
}
#endif
