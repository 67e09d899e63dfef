// The delay's ping-pong step eight samples at a time for AVX2; the build compiles this unit alone
// with that flag.
#include "engine/effects/PingPong.h"

#if defined(__AVX2__)
#include "engine/effects/PingPongSteps.h"

[[gnu::flatten]] void PingPong::crossTapsAvx2 (const Step& step) noexcept
{
    crossTapsStep<false> (step);
}

[[gnu::flatten]] void PingPong::crossTapsBlendedAvx2 (const Step& step) noexcept
{
    crossTapsStep<true> (step);
}
#endif
