/*
 * Tests for SimpleChorus, SimpleTremolo and SineFromSaw, with each effect run over noise or
 * constant signals through the shared runChannel and runPerChannel helpers. A chorus with no depth
 * is checked against a hand-built shift plus a 250 Hz BiquadFilter high-pass, and its highest
 * feedback must die away. The tremolo must pass the signal untouched at amount 0 or when switched
 * off, and keep its phase while off. The LFO sine is checked against std::sin, and every wider
 * instruction set must give the portable result bit for bit.
 */
#include "engine/blocks/BiquadFilter.h"
#include "engine/effects/SimpleChorus.h"
#include "engine/effects/SimpleTremolo.h"
#include "engine/effects/SineFromSaw.h"

#include "tests/engine/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    using effectTest::noise;
    using effectTest::rms;
    using effectTest::runChannel;
    using effectTest::runPerChannel;

    // At 48 kHz, 10 ms is 480 samples.
    constexpr double rate = 48000.0;

    // Mix at 100 leaves only the delayed path, so the output can be compared with a shifted copy
    // of the input.
    SimpleChorusParameters chorusSettings (float feedback, float depth)
    {
        SimpleChorusParameters p;
        p.time.setConstant (10.0f);
        p.rate.setConstant (1.0f);
        p.feedback.setConstant (feedback);
        p.depth.setConstant (depth);
        p.mix.setConstant (100.0f);   // wet only
        return p;
    }

}

TEST (SimpleChorus, WithoutDepthIsAFixedDelayHighPassedAt250Hz)
{
    RandomSource random;
    SimpleChorus chorus (random);
    chorus.prepare (2, rate);

    const auto input = noise (20000, 3);
    auto left = input;
    auto right = input;
    runPerChannel (chorus, chorusSettings (0.0f, 0.0f), left, right);

    // 10 ms plus the line's fixed 65 samples, then the loop's high-pass.
    const std::size_t shift = 480 + 65;
    // The expected signal is the input moved 545 samples later, silent before that, then passed
    // through the same high-pass at a resonance of -3.
    std::vector<float> expected (input.size(), 0.0f);
    std::copy (input.begin(), input.end() - (std::ptrdiff_t) shift, expected.begin() + (std::ptrdiff_t) shift);
    BiquadFilter highPass (BiquadType::highPass, 1);
    highPass.prepare (1, rate);
    BiquadFilterParameters settings;
    settings.frequency.setConstant (250.0f);
    settings.resonance.setConstant (-3.0f);
    highPass.process (expected.data(), expected.size(), 0, settings);

    for (std::size_t i = 0; i < input.size(); ++i)
    {
        // ASSERT stops at the first bad sample. Both channels get the same input, so both must
        // match the one expected signal.
        ASSERT_NEAR (left[i], expected[i], 1e-4f) << i;
        ASSERT_NEAR (right[i], expected[i], 1e-4f) << i;
    }
}

TEST (SimpleChorus, HighestFeedbackDiesAway)
{
    RandomSource random;
    SimpleChorus chorus (random);
    chorus.prepare (2, rate);

    // Four seconds of silence follow a 480-sample burst of 1.0, so everything after the burst is
    // feedback tail.
    std::vector<float> left (4 * (std::size_t) rate, 0.0f);
    std::fill (left.begin(), left.begin() + 480, 1.0f);
    auto right = left;
    runPerChannel (chorus, chorusSettings (0.98f, 100.0f), left, right);

    // Early is the first half-second and late is the last. Late must be finite and under 1% of
    // early, so a feedback of 0.98 at full depth must decay and not grow.
    const double early = rms (left, 0, 24000);
    const double late = rms (left, left.size() - 24000, left.size());
    EXPECT_TRUE (std::isfinite (late));
    EXPECT_GT (early, 0.01);
    EXPECT_LT (late, early * 0.01);
}

namespace
{
    SimpleTremoloParameters tremoloSettings (float amount)
    {
        SimpleTremoloParameters p;
        p.rate.setConstant (4.0f);
        p.amount.setConstant (amount);
        return p;
    }
}

TEST (SimpleTremolo, AmountZeroIsTheDrySignal)
{
    RandomSource random;
    SimpleTremolo tremolo (random);
    tremolo.prepare (2, rate);

    const auto input = noise (5000, 4);
    auto left = input;
    auto right = input;
    runPerChannel (tremolo, tremoloSettings (0.0f), left, right);
    // The comparison is exact: at amount 0 every sample must come out bit-identical to the input.
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}

TEST (SimpleTremolo, FullAmountSwingsTheGainBetweenZeroAndTwoOnBothChannelsAlike)
{
    RandomSource random;
    SimpleTremolo tremolo (random);
    tremolo.prepare (2, rate);

    // A constant input of 1.0 makes the output the tremolo gain itself.
    std::vector<float> left (24000, 1.0f);
    auto right = left;
    runPerChannel (tremolo, tremoloSettings (100.0f), left, right);

    // Full amount must give the same gain on both channels, swinging from 0 to 2 within 1e-3.
    EXPECT_EQ (left, right);
    const auto [low, high] = std::minmax_element (left.begin(), left.end());
    EXPECT_NEAR (*low, 0.0f, 1e-3f);
    EXPECT_NEAR (*high, 2.0f, 1e-3f);
}

TEST (SimpleTremolo, SwitchedOffPassesTheSignalAndHoldsItsPhase)
{
    RandomSource random;
    SimpleTremolo continuous (random);
    SimpleTremolo interrupted (random);
    continuous.prepare (1, rate);
    interrupted.prepare (1, rate);
    const auto settings = tremoloSettings (100.0f);

    const auto input = noise (1000, 5);
    auto a = input;
    auto b = input;
    runChannel (continuous, settings, a);
    runChannel (interrupted, settings, b);

    // A state of 0 switches the tremolo off, and the signal must then pass unchanged.
    interrupted.setDiscreteParameter (SimpleTremolo::stateId, 0.0f);
    auto passed = input;
    runChannel (interrupted, settings, passed);
    EXPECT_EQ (passed, input);

    // After switching back on, the interrupted tremolo must match the continuous one, which never
    // stopped. So no phase may advance during the 1000 samples spent off.
    interrupted.setDiscreteParameter (SimpleTremolo::stateId, 1.0f);
    a = input;
    b = input;
    runChannel (continuous, settings, a);
    runChannel (interrupted, settings, b);
    EXPECT_EQ (a, b);
}

// The LFOs' sine comes from their saw: every phase on a fine grid, the turn's ends and the
// folds at a quarter and three quarters included, within 2.5e-7 of the exact sine. Over every
// float phase the worst is 2.4e-7, most of it the saw's own rounding next to the folds; a wrong
// or dropped coefficient is off by 1e-5 or more. Every set this CPU runs gives the same values
// (the odd count leaves each a tail).
TEST (SineFromSaw, FollowsTheSineOfThePhaseAcrossTheTurn)
{
    // 65537 phases run from 0 to 1 in steps of 1/65536, so both ends and the exact quarter and
    // three-quarter points are included.
    constexpr int steps = 1 << 16;
    std::vector<float> phases (steps + 1), portable (steps + 1);
    for (int i = 0; i <= steps; ++i)
        phases[(std::size_t) i] = (float) i / (float) steps;
    SineFromSaw::fromPhases (portable.data(), phases.data(), portable.size());

    for (int i = 0; i <= steps; ++i)
    {
        const double phase = (double) i / steps;
        // The reference is sin(2πp − π/2): -1 at phase 0, 0 at a quarter and +1 at a half.
        ASSERT_NEAR (portable[(std::size_t) i], std::sin (2.0 * M_PI * phase - M_PI / 2.0), 2.5e-7) << "phase " << phase;
    }

    // Each wider set must reproduce the portable values exactly, and nameOf labels whichever set
    // fails.
    for (auto set : effectTest::wideSets())
    {
        std::vector<float> wide (phases.size());
        SineFromSaw::forSet (set) (wide.data(), phases.data(), wide.size());
        EXPECT_EQ (wide, portable) << FmLaneKernel::nameOf (set);
    }
}
