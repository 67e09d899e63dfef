/*
 * Checks bipolarCurve against fixed pairs of input and curve amount. It also checks that
 * ChannelExpressionBank sends each setter's per-channel values to one ramp per channel, restarts
 * only the ramps whose value changed, and shapes the published value with the curve amount. Each
 * test calls startIfChanged on a ramp before reading its target.
 */
#include "engine/core/ChannelExpressionBank.h"

#include <gtest/gtest.h>

namespace
{
    using Values = ChannelExpressionBank::ChannelValues;

    // Channel c gets scale × c, so channel 3 gets 0.03 at scale 0.01, while channel 0 always gets
    // 0, the same as an untouched ramp.
    Values ascending (float scale)
    {
        Values v {};
        for (int c = 0; c < ChannelExpressionBank::numChannels; ++c)
            v[(std::size_t) c] = scale * (float) c;
        return v;
    }
}

TEST (BipolarCurve, BendsTowardsTheEndsWithoutMovingThem)
{
    struct Case { float a, b, expected; };
    // An amount of 0 leaves any input unchanged, even 7, which lies outside -1 to 1; at 0.6 the
    // points 0 and ±1 stay put; at 0.5 a half input falls to a quarter and keeps its sign, while
    // an amount of -0.5 raises 0.5 to 0.75.
    for (const auto& c : { Case { 0.3f, 0.0f, 0.3f }, Case { 7.0f, 0.0f, 7.0f }, Case { 0.0f, 0.6f, 0.0f },
                           Case { 1.0f, 0.6f, 1.0f }, Case { -1.0f, 0.6f, -1.0f },
                           Case { 0.5f, 0.5f, 0.25f }, Case { -0.5f, 0.5f, -0.25f }, Case { 0.5f, -0.5f, 0.75f } })
        EXPECT_FLOAT_EQ (bipolarCurve (c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST (ChannelExpressionBank, EachSetterFeedsItsOwnRampOfEveryChannel)
{
    struct Case
    {
        // All three setters share the values-plus-curve signature, so one loop can drive each of
        // them through this member pointer.
        void (ChannelExpressionBank::*set) (const Values&, float) noexcept;
        int ramp;
    };

    for (const auto& c : { Case { &ChannelExpressionBank::setPitchBends, ChannelExpressionBank::pitchBendRamp },
                           Case { &ChannelExpressionBank::setPressures, ChannelExpressionBank::pressureRamp },
                           Case { &ChannelExpressionBank::setSlides, ChannelExpressionBank::slideRamp } })
    {
        ChannelExpressionBank bank;
        (bank.*c.set) (ascending (0.01f), 0.0f);

        for (int channel = 0; channel < ChannelExpressionBank::numChannels; ++channel)
            for (int ramp = 0; ramp < ChannelExpressionBank::rampsPerChannel; ++ramp)
            {
                auto& smoother = bank.getRamp (channel, ramp);
                smoother.startIfChanged (0);
                EXPECT_FLOAT_EQ (smoother.getTarget(), ramp == c.ramp ? 0.01f * (float) channel : 0.0f)
                    << "ramp " << ramp << " channel " << channel;
            }
    }
}

TEST (ChannelExpressionBank, OnlyChangedChannelsRestartTheirRamps)
{
    ChannelExpressionBank bank;
    auto values = ascending (1.0f);
    // The first pass sets and starts every pitch-bend ramp, so the second pass can only restart
    // ramps whose input differs.
    bank.setPitchBends (values, 0.0f);
    for (int channel = 0; channel < ChannelExpressionBank::numChannels; ++channel)
        bank.getRamp (channel, ChannelExpressionBank::pitchBendRamp).startIfChanged (0);

    // Only channel 5 differs from the first pass, so after startIfChanged (100) it alone should
    // report 100 samples remaining and the rest 0, while every target still equals its input.
    values[5] = -12.0f;
    bank.setPitchBends (values, 0.0f);

    for (int channel = 0; channel < ChannelExpressionBank::numChannels; ++channel)
    {
        auto& ramp = bank.getRamp (channel, ChannelExpressionBank::pitchBendRamp);
        ramp.startIfChanged (100);
        EXPECT_EQ (ramp.getRemaining(), channel == 5 ? 100u : 0u) << channel;
        EXPECT_FLOAT_EQ (ramp.getTarget(), values[(std::size_t) channel]);
    }
}

TEST (ChannelExpressionBank, TheCurveShapesThePublishedValue)
{
    ChannelExpressionBank bank;
    Values values {};
    values[2] = 0.5f;
    // Pressure 0.5 under curve 0.5 should publish 0.25, the same result as bipolarCurve (0.5, 0.5)
    // above.
    bank.setPressures (values, 0.5f);

    auto& ramp = bank.getRamp (2, ChannelExpressionBank::pressureRamp);
    ramp.startIfChanged (0);
    EXPECT_FLOAT_EQ (ramp.getTarget(), 0.25f);
}
