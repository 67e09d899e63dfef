/*
 * Tests for LinearRamp, which renders blocks of samples that move linearly from the current value
 * to a target over a given number of samples. Each `render` call returns a pointer to the block
 * and sets a `changed` flag. `setTarget` starts a ramp at once and can round the target. `publish`
 * only stores a target, which `startIfChanged` later turns into a ramp. `holds` tells whether the
 * last block was rendered wholly at rest.
 */
#include "engine/core/LinearRamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

TEST (LinearRamp, StaysBetweenStartAndTargetAndArrivesOnTime)
{
    // A fixed seed makes the 200 random rounds the same on every run.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> values (-100.0f, 100.0f);
    std::uniform_int_distribution<int> lengths (1, 600);
    // Block sizes never exceed LinearRamp::capacity, the most one render call is asked for here.
    std::uniform_int_distribution<int> blocks (1, (int) LinearRamp::capacity);

    LinearRamp ramp (0.0f);

    // Each round retargets from wherever the previous round left the ramp, which can be part-way
    // along a ramp.
    for (int round = 0; round < 200; ++round)
    {
        const float start = ramp.getCurrentValue();
        const float target = values (rng);
        const auto length = (std::uint64_t) lengths (rng);
        ramp.setTarget (target, length, false);

        // The first sample continues from where the ramp was: no jump at a retarget.
        bool changed = false;
        const int firstBlock = blocks (rng);
        const float* out = ramp.render ((std::uint64_t) firstBlock, changed);
        EXPECT_TRUE (changed);
        // The tolerance scales with the start value: a start of 50 allows 1e-5 * 51 = 5.1e-4.
        EXPECT_NEAR (out[0], start, 1e-5f * (1.0f + std::abs (start)));

        std::uint64_t rendered = 0;
        int n = firstBlock;
        for (;;)
        {
            for (int i = 0; i < n; ++i)
            {
                // The 1e-3 slack covers float rounding, so any overshoot past either end still
                // fails.
                EXPECT_GE (out[i], std::min (start, target) - 1e-3f);
                EXPECT_LE (out[i], std::max (start, target) + 1e-3f);
            }
            rendered += (std::uint64_t) n;
            // Every third round stops after its first block, so the next round retargets a ramp
            // still in motion and tests the no-jump rule above.
            if (rendered >= length || round % 3 == 0)
                break;
            n = blocks (rng);
            out = ramp.render ((std::uint64_t) n, changed);
        }

        if (rendered >= length)
        {
            EXPECT_EQ (ramp.getRemaining(), 0u);
            EXPECT_FLOAT_EQ (ramp.getCurrentValue(), target);
            // Exactly `length` samples reach the target: the sample after is the target.
            out = ramp.render (4, changed);
            EXPECT_FLOAT_EQ (out[0], target);
        }
    }
}

TEST (LinearRamp, ReachesTheTargetAfterExactlyItsLength)
{
    LinearRamp ramp (0.0f);
    ramp.setTarget (10.0f, 10, false);
    bool changed = false;
    // Ten steps of 1.0 from 0 give out[0] = 0 (the start) and out[9] = 9; the target itself is
    // only output at the eleventh sample.
    const float* out = ramp.render (10, changed);
    EXPECT_FLOAT_EQ (out[0], 0.0f);
    EXPECT_FLOAT_EQ (out[9], 9.0f);
    out = ramp.render (1, changed);
    EXPECT_FLOAT_EQ (out[0], 10.0f);
}

TEST (LinearRamp, RoundsTargetsHalfAwayFromZero)
{
    LinearRamp ramp;
    // With length 0 and rounding on, 2.5 becomes 3 and -2.5 becomes -3, which is half away from
    // zero, not half to even.
    ramp.setTarget (2.5f, 0, true);
    EXPECT_EQ (ramp.getTarget(), 3.0f);
    ramp.setTarget (-2.5f, 0, true);
    EXPECT_EQ (ramp.getTarget(), -3.0f);
}

TEST (LinearRamp, ReportsAChangeOnlyOnceAfterItSettles)
{
    LinearRamp ramp;
    ramp.setTarget (1.0f, 4, false);
    bool changed = false;
    ramp.render (4, changed);
    EXPECT_TRUE (changed);

    changed = false;
    // The first block after arrival still reports a change, but a second block at rest does not.
    ramp.render (64, changed);
    EXPECT_TRUE (changed);
    changed = false;
    ramp.render (64, changed);
    EXPECT_FALSE (changed);
    ramp.render (32, changed);
    EXPECT_TRUE (changed);
}

TEST (LinearRamp, PublishedTargetsStartOnTheAudioThread)
{
    LinearRamp ramp (0.0f);
    // publish leaves the running target alone until startIfChanged picks it up with an 8-sample
    // ramp. A repeat call with nothing new published does not restart the ramp.
    ramp.publish (8.0f);
    EXPECT_EQ (ramp.getTarget(), 0.0f);
    ramp.startIfChanged (8);
    EXPECT_EQ (ramp.getTarget(), 8.0f);
    EXPECT_EQ (ramp.getRemaining(), 8u);
    ramp.startIfChanged (8);
    EXPECT_EQ (ramp.getRemaining(), 8u); // nothing new was published
}

TEST (LinearRamp, HoldsOnlyForBlocksRenderedAtRest)
{
    LinearRamp ramp (2.0f);
    bool changed = false;
    ramp.render (64, changed);
    EXPECT_TRUE (ramp.holds());

    ramp.setTarget (1.0f, 100, false);
    // The 100-sample ramp covers 64 samples here and arrives after 36 samples of the next block,
    // so only the third block is wholly at the target.
    ramp.render (64, changed);
    EXPECT_FALSE (ramp.holds());
    ramp.render (64, changed); // arrives inside this block
    EXPECT_FALSE (ramp.holds());
    const float* values = ramp.render (64, changed);
    EXPECT_TRUE (ramp.holds());
    EXPECT_TRUE (std::all_of (values, values + 64, [] (float x) { return x == 1.0f; }));
}
