#include "engine/effects/SimpleReverb.h"

#include "engine/blocks/DryWet.h"

#include "tests/engine/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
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
              std::vector<float>& right, std::size_t blockSize = EngineLimits::maxBlockSize)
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
    // Long enough for the network to feed back into itself.
    constexpr std::size_t length = 4096;
    const auto settings = reverbSettings (1.0f, 100.0f);
    std::vector<float> impulse (length, 0.0f);
    impulse[0] = 1.0f;

    SimpleReverb fresh;
    fresh.prepare (2, 44100.0);
    auto freshLeft = impulse;
    auto freshRight = impulse;
    run (fresh, settings, freshLeft, freshRight);

    // The same blocks after one silent block has settled the loop gain.
    SimpleReverb settled;
    settled.prepare (2, 44100.0);
    std::vector<float> silence (EngineLimits::maxBlockSize, 0.0f);
    auto silenceRight = silence;
    run (settled, settings, silence, silenceRight);
    auto settledLeft = impulse;
    auto settledRight = impulse;
    run (settled, settings, settledLeft, settledRight);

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
    for (std::size_t start = 0; start < input.size(); start += EngineLimits::maxBlockSize)
    {
        const auto n = std::min<std::size_t> (EngineLimits::maxBlockSize, input.size() - start);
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

namespace
{
    // The network written plainly, one sample at a time in double precision: four lines of
    // whole-sample delays (each line's time rounded, plus the fixed 65 samples), each line's
    // output damped by y = x + 0.7 (LP(x) - x), scaled by the loop gain, the inputs added to
    // lines 0 and 1, the outputs tapped from lines 0 + 2 and 1 + 3, and the Hadamard mix written
    // back.
    class ReferenceNetwork
    {
    public:
        ReferenceNetwork (double rate, float lengthSeconds, float colourHz)
            : gain (KeltroDSP::Reverb::loopGainFor (lengthSeconds))
        {
            BiquadCoefficients c;
            c.sampleRate = (float) rate;
            computeBiquadCoefficients (c, colourHz, -3.0f, 0.0f, BiquadType::lowPass);
            b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
            for (std::size_t j = 0; j < 4; ++j)
            {
                const auto delay = std::lround (KeltroDSP::Reverb::lineDelaysMs[j] * 0.001f * (float) rate) + 65;
                lines[j].assign ((std::size_t) delay, 0.0);
            }
        }

        void process (float inLeft, float inRight, float& outLeft, float& outRight)
        {
            double o[4];
            for (std::size_t j = 0; j < 4; ++j)
            {
                const double x = lines[j][position[j]];
                const double low = b0 * x + s1[j];
                s1[j] = b1 * x - a1 * low + s2[j];
                s2[j] = b2 * x - a2 * low;
                o[j] = (x + 0.7 * (low - x)) * gain;
            }
            o[0] += inLeft;
            o[1] += inRight;
            outLeft = (float) (KeltroDSP::Reverb::outputGain * (o[0] + o[2]));
            outRight = (float) (KeltroDSP::Reverb::outputGain * (o[1] + o[3]));

            const double h[4] { o[0] + o[1], o[0] - o[1], o[2] + o[3], o[2] - o[3] };
            const double back[4] { h[0] + h[2], h[1] + h[3], h[0] - h[2], h[1] - h[3] };
            for (std::size_t j = 0; j < 4; ++j)
            {
                lines[j][position[j]] = back[j];
                position[j] = (position[j] + 1) % lines[j].size();
            }
        }

    private:
        double gain;
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1[4] {}, s2[4] {};
        std::vector<double> lines[4];
        std::size_t position[4] {};
    };
}

// The network's delays, damping, loop gain, taps and mix against the plain reference, for
// different impulses on the two inputs, in blocks of every kind of length up to an engine block,
// and in blocks that grow and shrink (a held loop gain is written once, so a longer block must
// still see it over its whole length). A network that rendered silence at another length and
// then slept through the change must wake at the length it slept at.
TEST (Reverb, MatchesASampleBySampleReferenceNetwork)
{
    constexpr double rate = 48000.0;
    constexpr float length = 1.5f, colour = 4000.0f;
    struct Case
    {
        std::vector<std::size_t> blockSizes;
        bool sleepsThroughALengthChange = false;
    };
    const Case cases[] { { { 1 } },
                         { { 37 } },
                         { { 200 } },
                         { { WorkBuffer::capacity } },
                         { { 37, WorkBuffer::capacity, 1, 200 } },
                         { { WorkBuffer::capacity }, true } };
    for (const auto& testCase : cases)
    {
        const auto& blockSizes = testCase.blockSizes;
        KeltroDSP::Reverb network;
        network.prepare (2, rate);
        ReferenceNetwork reference (rate, length, colour);

        std::vector<float> left (24000, 0.0f), right (24000, 0.0f);
        const std::vector<float> lengths (WorkBuffer::capacity, length), colours (WorkBuffer::capacity, colour),
            damping (WorkBuffer::capacity, 70.0f);
        if (testCase.sleepsThroughALengthChange)
        {
            const std::vector<float> shorter (WorkBuffer::capacity, 0.3f);
            network.renderBlock (left.data(), right.data(), WorkBuffer::capacity, shorter.data(), colours.data(), damping.data());
            network.skipBlock (length);
        }

        left[0] = 1.0f;
        right[300] = -0.5f;
        left[9000] = 0.25f;
        std::vector<float> expectedLeft (left.size()), expectedRight (left.size());
        for (std::size_t t = 0; t < left.size(); ++t)
            reference.process (left[t], right[t], expectedLeft[t], expectedRight[t]);

        for (std::size_t start = 0, block = 0; start < left.size(); ++block)
        {
            const auto count = std::min (blockSizes[block % blockSizes.size()], left.size() - start);
            network.renderBlock (left.data() + start, right.data() + start, count, lengths.data(), colours.data(), damping.data());
            start += count;
        }

        const auto where = [&] (std::size_t t) {
            return "block sizes from " + std::to_string (blockSizes[0]) + (testCase.sleepsThroughALengthChange ? ", after sleeping" : "")
                   + ", sample " + std::to_string (t);
        };
        for (std::size_t t = 0; t < left.size(); ++t)
        {
            ASSERT_NEAR (left[t], expectedLeft[t], 1.0e-5f) << where (t);
            ASSERT_NEAR (right[t], expectedRight[t], 1.0e-5f) << where (t);
        }
    }
}

// The network blending its outputs with dry samples at held gains writes what DryWet's held blend
// makes of the outputs it renders without the blend, over blocks that leave every tail.
TEST (Reverb, AHeldBlendInTheStepIsDryWetsHeldBlend)
{
    const std::size_t total = 700;
    const auto dry = noise (total, 70);
    std::vector<float> input[2] { noise (total, 71), noise (total, 72) };
    const std::vector<float> lengths (WorkBuffer::capacity, 1.5f), colours (WorkBuffer::capacity, 5000.0f),
        damping (WorkBuffer::capacity, 60.0f);
    KeltroDSP::Reverb plain, blending;
    plain.prepare (2, 48000.0);
    blending.prepare (2, 48000.0);
    std::vector<float> wet[2] { input[0], input[1] };
    std::vector<float> blended[2] { input[0], input[1] }, out[2] { dry, dry };
    for (std::size_t start = 0, block = 0; start < total; ++block)
    {
        const std::size_t count = std::min<std::size_t> (block % 2 == 0 ? 256 : 37, total - start);
        plain.renderBlock (wet[0].data() + start, wet[1].data() + start, count, lengths.data(), colours.data(), damping.data());
        const KeltroDSP::Reverb::HeldBlend blend { { out[0].data() + start, out[1].data() + start }, 0.4f, 0.9f, 0.7f };
        blending.renderBlock (blended[0].data() + start, blended[1].data() + start, count, lengths.data(), colours.data(),
                              damping.data(), nullptr, &blend);
        start += count;
    }
    for (std::size_t c = 0; c < 2; ++c)
    {
        std::vector<float> expected (total);
        KeltroDSP::DryWet::blendHeldPortable (dry.data(), wet[c].data(), expected.data(), total, 0.4f, 0.9f, 0.7f);
        for (std::size_t t = 0; t < total; ++t)
            ASSERT_EQ (out[c][t], expected[t]) << "channel " << c << ", sample " << t;
        EXPECT_EQ (blended[c], input[c]) << "channel " << c << ": the inputs stay";
    }
}

// The network's step (damping low-passes and mix, with and without a side section and a held
// blend with dry samples) gives the same samples on every set this CPU runs: noise on every input, a moving loop gain and damping,
// four different low-passes and the side section starting from memory left by an earlier call,
// for counts that leave the steps every tail (none, a pair, an odd one, both), a lone step of
// eight after steps of sixteen, and the single-sample call. Each set runs in place, and with the
// delayed blocks and the side input read from elsewhere (off the lines' alignment, as a stretch
// of a ring lies) over outputs that start as garbage; the memory each leaves must match too.
TEST (Reverb, EveryMixGivesTheSameSamples)
{
    if (effectTest::wideSets().empty())
        GTEST_SKIP() << "this CPU runs only the portable step";

    DelayLineDamped taps (100.0f);
    taps.prepare (1, 48000.0);
    const auto damping = noise (WorkBuffer::capacity, 30), gain = noise (WorkBuffer::capacity, 31);
    // Four lines, two outputs, the side section's two channels, two dry channels.
    constexpr std::size_t buffers = 10;
    for (auto set : effectTest::wideSets())
        for (bool withSide : { false, true })
            for (bool withBlend : { false, true })
                for (std::size_t count : { 1u, 2u, 3u, 7u, 8u, 12u, 29u, 37u, 256u })
                {
                    const auto wide = KeltroDSP::Reverb::mixerFor (set);
                    // A copy of everything the step writes for each run (the outputs start as the
                    // inputs, or blended, as the dry samples), and the memory of the low-passes and
                    // the side section.
                    std::array<std::array<WorkBuffer, buffers>, 4> written;
                    std::array<std::array<VectorKit::BiquadState, 6>, 4> memory;
                    std::array<std::vector<float>, buffers> elsewhere;
                    std::array<WorkBuffer, 4> lowPassed;
                    for (std::size_t j = 0; j < buffers; ++j)
                    {
                        const auto values = noise (count, 40 + (unsigned) j);
                        for (auto& copy : written)
                            std::copy (values.begin(), values.end(), copy[j].get());
                        elsewhere[j].assign (count + 1, 0.0f);
                        std::copy (values.begin(), values.end(), elsewhere[j].begin() + 1);
                    }
                    for (auto& states : memory)
                        for (std::size_t j = 0; j < 6; ++j)
                            states[j] = { 0.3 - 0.2 * (double) j, -0.1 * (double) j };

                    for (std::size_t run = 0; run < 4; ++run)
                    {
                        auto& out = written[run];
                        const bool inPlace = run < 2;
                        const auto input = [&] (std::size_t j) -> float* { return inPlace ? out[j].get() : elsewhere[j].data() + 1; };
                        if (! inPlace)
                            for (std::size_t j : { 0u, 1u, 2u, 3u, 6u, 7u })
                                std::fill (out[j].get(), out[j].get() + count, 1.0e3f);
                        KeltroDSP::Reverb::Mix call;
                        for (std::size_t j = 0; j < 4; ++j)
                        {
                            call.delayed[j] = input (j);
                            call.lines[j] = out[j].get();
                            call.lowPassed[j] = lowPassed[j].get();
                            call.dampingTaps[j] = taps.dampingTaps (1500.0f + 4000.0f * (float) j, -3.0f + (float) j);
                            call.dampingStates[j] = &memory[run][j];
                        }
                        KeltroDSP::Reverb::SideSection side;
                        side.taps = taps.dampingTaps (300.0f, 2.0f);
                        for (std::size_t c = 0; c < 2; ++c)
                        {
                            side.in[c] = input (6 + c);
                            side.out[c] = out[6 + c].get();
                            side.states[c] = &memory[run][4 + c];
                        }
                        call.side = withSide ? &side : nullptr;
                        if (withBlend)
                            for (std::size_t c = 0; c < 2; ++c)
                                call.blendDry[c] = out[8 + c].get();
                        call.dryGain = 0.4f;
                        call.wetGain = 0.9f;
                        call.wetLevel = 0.7f;
                        call.dampingPercent = damping.data();
                        call.gain = gain.data();
                        call.inLeft = out[4].get();
                        call.inRight = out[5].get();
                        call.outLeft = withBlend ? out[8].get() : out[4].get();
                        call.outRight = withBlend ? out[9].get() : out[5].get();
                        call.count = count;
                        (run % 2 == 0 ? KeltroDSP::Reverb::mixPortable : wide) (call);
                    }
                    const auto where = [&] (std::size_t run) {
                        return std::string (FmLaneKernel::nameOf (set)) + (withSide ? ", side" : "") + (withBlend ? ", blend" : "") + ", count "
                               + std::to_string (count)
                               + ", run " + std::to_string (run);
                    };
                    for (std::size_t run = 1; run < 4; ++run)
                    {
                        for (std::size_t j = 0; j < buffers; ++j)
                        {
                            if (! withSide && (j == 6 || j == 7))
                                continue;
                            for (std::size_t i = 0; i < count; ++i)
                                ASSERT_EQ (written[run][j][i], written[0][j][i]) << where (run) << ", buffer " << j << ", sample " << i;
                        }
                        for (std::size_t j = 0; j < 6; ++j)
                        {
                            EXPECT_EQ (memory[run][j].s1, memory[0][j].s1) << where (run) << ", memory " << j;
                            EXPECT_EQ (memory[run][j].s2, memory[0][j].s2) << where (run) << ", memory " << j;
                        }
                    }
                }
}
