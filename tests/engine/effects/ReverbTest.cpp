#include "engine/effects/SimpleReverb.h"

#include "tests/engine/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
    using effectTest::noise;
    using effectTest::rms;

    SimpleReverbParameters reverbSettings (float length, float mix, float colour = 18000.0f)
    {
        SimpleReverbParameters p;
        p.preDelay.setConstant (10.0f);
        p.lowCut.setConstant (20.0f);
        p.length.setConstant (length);
        p.mix.setConstant (mix);
        p.colour.setConstant (colour);
        return p;
    }

    void run (SimpleReverb& reverb, const SimpleReverbParameters& settings, std::vector<float>& left,
              std::vector<float>& right, std::size_t blockSize = 512)
    {
        for (std::size_t start = 0; start < left.size(); start += blockSize)
        {
            const auto n = std::min (blockSize, left.size() - start);
            const std::array<float*, 2> channels { left.data() + start, right.data() + start };
            reverb.processChannels (channels, n, settings);
        }
    }

    // T60 from the energy decay curve (backward integration), fitted between -5 and -35 dB.
    double decayTime (const std::vector<float>& left, const std::vector<float>& right, double rate)
    {
        std::vector<double> curve (left.size());
        double sum = 0.0;
        for (std::size_t i = left.size(); i-- > 0;)
        {
            sum += (double) left[i] * left[i] + (double) right[i] * right[i];
            curve[i] = sum;
        }
        const auto crossing = [&] (double dB)
        {
            const double level = curve[0] * std::pow (10.0, dB / 10.0);
            const auto it = std::find_if (curve.begin(), curve.end(), [&] (double e) { return e < level; });
            return (double) (it - curve.begin()) / rate;
        };
        return 2.0 * (crossing (-35.0) - crossing (-5.0));
    }
}

TEST (SimpleReverb, DecaysBySixtyDecibelsInAboutTheLength)
{
    constexpr double rate = 44100.0;
    for (float length : { 0.5f, 2.0f, 6.0f })
    {
        SimpleReverb reverb;
        reverb.prepare (2, rate);

        std::vector<float> left ((std::size_t) ((length * 1.2 + 0.5) * rate), 0.0f);
        left[0] = 1.0f;
        auto right = left;
        run (reverb, reverbSettings (length, 100.0f), left, right);

        const double measured = decayTime (left, right, rate);
        // The loop gain is set by the longest line; the shorter ones and the damping shorten
        // the decay somewhat.
        EXPECT_GT (measured, 0.7 * length) << length;
        EXPECT_LT (measured, 0.95 * length) << length;
    }
}

TEST (SimpleReverb, MixZeroIsTheDrySignal)
{
    SimpleReverb reverb;
    reverb.prepare (2, 48000.0);

    const auto input = noise (20000, 8);
    auto left = input;
    auto right = input;
    run (reverb, reverbSettings (3.0f, 0.0f), left, right);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}

// The longest length with the colour above half the sample rate at the lower rates.
TEST (SimpleReverb, LongestTailStaysFiniteAndDiesAwayAtEverySampleRate)
{
    for (double rate : { 22050.0, 32000.0, 44100.0 })
    {
        SimpleReverb reverb;
        reverb.prepare (2, rate);
        const auto settings = reverbSettings (16.0f, 100.0f, 18000.0f);

        auto left = noise ((std::size_t) (30.0 * rate), 9);
        auto right = noise (left.size(), 10);
        left.resize (left.size() + (std::size_t) (3.0 * rate), 0.0f);
        right.resize (left.size(), 0.0f);
        run (reverb, settings, left, right);

        ASSERT_TRUE (std::all_of (left.begin(), left.end(), [] (float v) { return std::isfinite (v) && std::abs (v) < 100.0f; }))
            << rate;
        ASSERT_TRUE (std::all_of (right.begin(), right.end(), [] (float v) { return std::isfinite (v) && std::abs (v) < 100.0f; }))
            << rate;

        const auto window = (std::size_t) (0.5 * rate);
        const std::size_t noiseEnd = (std::size_t) (30.0 * rate);
        EXPECT_LT (rms (left, left.size() - window, left.size()), 0.5 * rms (left, noiseEnd - window, noiseEnd)) << rate;
    }
}

TEST (SimpleReverb, FirstBlockStartsAtItsOwnLoopGain)
{
    // A block long enough for the network to feed back into itself within the block.
    constexpr std::size_t blockSize = 4096;
    const auto settings = reverbSettings (1.0f, 100.0f);
    std::vector<float> impulse (blockSize, 0.0f);
    impulse[0] = 1.0f;

    SimpleReverb fresh;
    fresh.prepare (2, 44100.0);
    auto freshLeft = impulse;
    auto freshRight = impulse;
    run (fresh, settings, freshLeft, freshRight, blockSize);

    // The same block after one silent block has settled the loop gain.
    SimpleReverb settled;
    settled.prepare (2, 44100.0);
    std::vector<float> silence (blockSize, 0.0f);
    auto silenceRight = silence;
    run (settled, settings, silence, silenceRight, blockSize);
    auto settledLeft = impulse;
    auto settledRight = impulse;
    run (settled, settings, settledLeft, settledRight, blockSize);

    EXPECT_EQ (freshLeft, settledLeft);
    EXPECT_EQ (freshRight, settledRight);
}

TEST (SimpleReverb, OneChannelFeedsBothNetworkInputs)
{
    const auto input = noise (30000, 12);
    const auto settings = reverbSettings (2.0f, 50.0f);

    SimpleReverb mono;
    mono.prepare (1, 44100.0);
    auto monoOut = input;
    auto untouched = input;
    for (std::size_t start = 0; start < input.size(); start += 512)
    {
        const auto n = std::min<std::size_t> (512, input.size() - start);
        // A second buffer in the list lies beyond what a mono preparation processes.
        const std::array<float*, 2> channels { monoOut.data() + start, untouched.data() + start };
        mono.processChannels (channels, n, settings);
    }

    SimpleReverb stereo;
    stereo.prepare (2, 44100.0);
    auto left = input;
    auto right = input;
    run (stereo, settings, left, right);

    EXPECT_EQ (monoOut, left);
    EXPECT_EQ (untouched, input);
}

TEST (SimpleReverb, DoesNothingBeforePrepare)
{
    SimpleReverb reverb;
    const auto input = noise (512, 13);
    auto left = input;
    auto right = input;
    run (reverb, reverbSettings (2.0f, 50.0f), left, right);
    EXPECT_EQ (left, input);
}
