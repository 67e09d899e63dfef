/*
 * Lets an effect skip blocks once no input sample reaches silenceLevel in magnitude for
 * settleSamples and the owner holds no sound; any sound wakes it.
 */
#include "engine/effects/EffectSleep.h"

#include "engine/vector/VectorKernels.h"

bool EffectSleep::isSilent (std::span<float* const> channels, std::size_t count) noexcept
{
    for (const float* channel : channels)
        if (VectorKernels::anyAbsAtLeast (channel, count, silenceLevel))
            return false;
    return true;
}

bool EffectSleep::sleepsThrough (std::span<float* const> channels, std::size_t count, bool holdsSound) noexcept
{
    if (! allowed || ! isSilent (channels, count))
    {
        wake();
        return false;
    }

    // Tested before this block is counted: with 512-sample blocks the fifth silent one is the
    // first to sleep.
    asleep = silentSamples >= settleSamples && ! holdsSound;
    silentSamples += (std::int64_t) count;
    return asleep;
}

void EffectSleep::wake() noexcept
{
    silentSamples = 0;
    asleep = false;
}
