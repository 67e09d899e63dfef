/*
 * Shapes each channel's value and passes it to that channel's ramp only when it changed, then
 * bumps the bank's count once for the whole call.
 */
#include "engine/core/ChannelExpressionBank.h"

void ChannelExpressionBank::publish (Ramp ramp, const ChannelValues& values, float curve) noexcept
{
    bool published = false;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float v = bipolarCurve (values[(std::size_t) channel], curve);
        auto& smoother = getRamp (channel, ramp);
        // Compared after shaping, against the value last published: 0.5 with curve 0.5 gives (0.5
        // - 0.25) / (0.5 - 0.5 + 1) = 0.25.
        if (v != smoother.getRequested())
        {
            smoother.publish (v);
            published = true;
        }
    }
    if (published)
        publicationCount.fetch_add (1, std::memory_order_release);
}
