/*
 * Checks the stereo delay through its whole processing path: a fixture prepares it at 48 kHz with
 * fixed settings, short Hann-windowed 1 kHz bursts go in, and the windowed RMS around each
 * expected echo position is compared with the input burst's. A parameterised suite pins the echo
 * level on each channel for ping-pong and plain modes. Further tests cover tempo-synced times up
 * to the longest delay, switching the effect off and on, and full feedback with filter frequencies
 * above half the sample rate.
 */
#include "engine/effects/SimpleDelay.h"

#include "tests/engine/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    // 96 samples is 2 ms at 48 kHz, so each burst holds exactly two 1 kHz cycles.
    constexpr int burstLength = 96;

    // A 1 kHz Hann-windowed burst: well inside the loop filters' pass band.
    std::vector<float> burstAt (std::size_t length, std::size_t start)
    {
        // The caller must leave burstLength samples after start, because the loop writes up to
        // start + 95 with no bounds check.
        std::vector<float> x (length, 0.0f);
        for (int i = 0; i < burstLength; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / burstLength);
            x[start + (std::size_t) i] = (float) (window * std::sin (2.0 * M_PI * 1000.0 * i / rate));
        }
        return x;
    }

    // RMS of the stretch where a burst starting at `position` lies: unlike the sampled peak it
    // does not move with the small phase shift of the loop filters.
    float levelNear (const std::vector<float>& x, std::size_t position)
    {
        // The window reaches 16 samples past each end of the burst and is clamped to the buffer.
        // For example, position 0 sums samples 0 to 111.
        const std::size_t from = position > 16 ? position - 16 : 0;
        const std::size_t to = std::min (x.size(), position + burstLength + 16);
        double energy = 0.0;
        for (std::size_t i = from; i < to; ++i)
            energy += (double) x[i] * x[i];
        // Dividing by burstLength rather than the window width only sets a fixed scale, which
        // cancels because the tests compare ratios against the input burst's level.
        return (float) std::sqrt (energy / burstLength);
    }

    struct DelayFixture
    {
        DelayFixture()
        {
            delay.prepare (2, rate);
            settings.feedback.setConstant (0.5f);
            settings.mix.setConstant (100.0f);   // wet only
            // In synced mode this is a sixteenth note; the tests that set synced to false use the
            // 50 ms free time instead.
            settings.syncTime.setConstant (0.0625f);
            settings.freeTime.setConstant (50.0f);
            settings.lowPass.setConstant (20000.0f);
            settings.highPass.setConstant (20.0f);
            settings.stereo.setConstant (1.0f);
        }

        void run (std::vector<float>& left, std::vector<float>& right) { effectTest::runPerChannel (delay, settings, left, right); }

        SimpleDelay delay;
        SimpleDelayParameters settings;
    };

    struct EchoPattern
    {
        const char* name;
        bool pingPong;
        float feedback;
        float stereo;
        // Levels are taken relative to the dry burst measured at position 0.
        float left[4];    // burst levels at 1, 2, 3 and 4 echo times
        float right[4];
    };

    class SimpleDelayEchoes : public ::testing::TestWithParam<EchoPattern>
    {
    };
}

TEST_P (SimpleDelayEchoes, LandOnTheExpectedChannelsAtTheExpectedLevels)
{
    const auto& c = GetParam();
    DelayFixture f;
    f.delay.synced = false;
    f.delay.pingPong = c.pingPong;
    f.settings.feedback.setConstant (c.feedback);
    f.settings.stereo.setConstant (c.stereo);

    // Five echo spans of 2465 samples hold the dry burst and its four echoes.
    const std::size_t echo = 2400 + 65;   // 50 ms plus the line's fixed offset
    auto left = burstAt (echo * 5, 0);
    auto right = left;
    const float level = levelNear (left, 0);
    f.run (left, right);

    for (int k = 1; k <= 4; ++k)
    {
        EXPECT_NEAR (levelNear (left, echo * (std::size_t) k) / level, c.left[k - 1], 0.01f) << "left, echo " << k;
        EXPECT_NEAR (levelNear (right, echo * (std::size_t) k) / level, c.right[k - 1], 0.01f) << "right, echo " << k;
    }
    // Nothing between the echoes.
    EXPECT_NEAR (levelNear (left, echo / 2), 0.0f, 1e-4f);
    EXPECT_NEAR (levelNear (right, echo * 3 / 2), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P (
    Patterns, SimpleDelayEchoes,
    ::testing::Values (
        EchoPattern { "pingPongOddLeftEvenRight", true, 0.5f, 1.0f, { 1.0f, 0.0f, 0.25f, 0.0f }, { 0.0f, 0.5f, 0.0f, 0.125f } },
        EchoPattern { "pingPongMirrored", true, 0.5f, -1.0f, { 0.0f, 0.5f, 0.0f, 0.125f }, { 1.0f, 0.0f, 0.25f, 0.0f } },
        EchoPattern { "pingPongCentred", true, 0.5f, 0.0f, { 0.5f, 0.25f, 0.125f, 0.0625f }, { 0.5f, 0.25f, 0.125f, 0.0625f } },
        EchoPattern { "pingPongNoFeedback", true, 0.0f, 1.0f, { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } },
        EchoPattern { "plain", false, 0.5f, 1.0f, { 1.0f, 0.5f, 0.25f, 0.125f }, { 1.0f, 0.5f, 0.25f, 0.125f } },
        EchoPattern { "plainNoFeedback", false, 0.0f, 1.0f, { 1.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 0.0f } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (SimpleDelay, SyncedTimeFollowsTheTempoUpToTheLongestDelay)
{
    struct Case
    {
        float tempo;
        float wholeNotes;
        std::size_t echo;
    };
    // 1/16 at 120 bpm is 125 ms; a whole note at 20 bpm (12 s) stops at the line's longest
    // delay, its ring length minus two samples.
    for (const Case& c : { Case { 120.0f, 0.0625f, 6000 + 65 }, Case { 20.0f, 1.0f, 100864 - 2 } })
    {
        DelayFixture f;
        f.delay.pingPong = false;
        f.delay.setTempo (c.tempo);
        f.settings.feedback.setConstant (0.0f);
        f.settings.syncTime.setConstant (c.wholeNotes);

        auto left = burstAt (c.echo + 2000, 0);
        auto right = left;
        const float level = levelNear (left, 0);
        f.run (left, right);

        EXPECT_NEAR (levelNear (left, c.echo) / level, 1.0f, 0.01f) << c.tempo;
        // Nothing may arrive 200 samples before the clamped echo, which shows the time was clamped
        // rather than wrapped around the ring.
        EXPECT_NEAR (levelNear (left, c.echo - 200), 0.0f, 1e-6f) << c.tempo;
    }
}

TEST (SimpleDelay, SwitchedOffPassesTheSignalAndForgetsTheTail)
{
    DelayFixture f;
    f.delay.synced = false;

    auto left = burstAt (3000, 0);
    auto right = left;
    f.run (left, right);   // the first echo is out, the later ones are in the lines

    // With the state at 0, the second run must return the dry burst unchanged, sample for sample.
    f.delay.setDiscreteParameter (SimpleDelay::stateId, 0.0f);
    auto dry = burstAt (512, 10);
    auto passed = dry;
    auto passedRight = dry;
    f.run (passed, passedRight);
    EXPECT_EQ (passed, dry);

    // After switching back on, 20000 silent samples must produce no positive output, so the echoes
    // still held in the lines from the first run are gone.
    f.delay.setDiscreteParameter (SimpleDelay::stateId, 1.0f);
    std::vector<float> tailLeft (20000, 0.0f);
    std::vector<float> tailRight (20000, 0.0f);
    f.run (tailLeft, tailRight);
    EXPECT_EQ (*std::max_element (tailLeft.begin(), tailLeft.end()), 0.0f);
    EXPECT_EQ (*std::max_element (tailRight.begin(), tailRight.end()), 0.0f);
}

// "DelayLowPass" and "DelayHighPass" reach 20 kHz, above half of the lower sample rates.
TEST (SimpleDelay, FullFeedbackLoopStaysFiniteWithFiltersAboveHalfTheSampleRate)
{
    for (double sampleRate : { 22050.0, 32000.0 })
        for (float highPass : { 20.0f, 20000.0f })
        {
            SimpleDelay delay;
            delay.prepare (2, sampleRate);
            delay.synced = false;
            SimpleDelayParameters settings;
            settings.feedback.setConstant (1.0f);
            settings.mix.setConstant (50.0f);
            settings.freeTime.setConstant (10.0f);
            settings.lowPass.setConstant (20000.0f);
            settings.highPass.setConstant (highPass);
            settings.stereo.setConstant (1.0f);

            auto left = burstAt ((std::size_t) (5.0 * sampleRate), 0);
            // Half a second of constant 0.9 is written over the start of the burst, which drives
            // the unity-gain loop hard before the burst tail.
            std::fill (left.begin(), left.begin() + (std::ptrdiff_t) (sampleRate * 0.5), 0.9f);
            auto right = left;
            effectTest::runPerChannel (delay, settings, left, right);
            // Only the left channel is checked, with 100 as the limit for a loop that stays
            // bounded.
            EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float v) { return std::isfinite (v) && std::abs (v) < 100.0f; }))
                << sampleRate << " " << highPass;
        }
}
