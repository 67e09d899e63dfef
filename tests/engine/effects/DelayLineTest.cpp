#include "engine/effects/DelayLine.h"

#include "tests/engine/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    using effectTest::noise;

    // Runs `input` through the line's feedback-free block interface in calls of `callSize`.
    std::vector<float> runLine (DelayLine& line, const std::vector<float>& input, float delayMs, std::size_t callSize)
    {
        std::vector<float> out (input);
        DelayLineParameters parameters;
        parameters.delayTime.setConstant (delayMs);
        parameters.feedback.setConstant (0.0f);
        for (std::size_t start = 0; start < out.size(); start += callSize)
            line.process (out.data() + start, std::min (callSize, out.size() - start), 0, parameters);
        return out;
    }

    struct EchoCase
    {
        double sampleRate;
        float maxDelayMs;
        int expectedRingLength;
        double delayMs;      // below 0: longer than the line holds
        int interpolation;
        float minimumDelay;
        int expectedEcho;    // -1: the longest echo, N - 2 (cubic) or N - 3 (linear)
    };

    class DelayLineEcho : public ::testing::TestWithParam<EchoCase>
    {
    };
}

// Noise through the line equals the input shifted by the echo time, over many trips round the
// ring, for call sizes that end on every ring slot (the mirrored top slots included).
TEST_P (DelayLineEcho, MatchesAPlainShiftOverManyWraps)
{
    const auto& c = GetParam();

    for (std::size_t callSize : { (std::size_t) 1, (std::size_t) 63, (std::size_t) 64, WorkBuffer::capacity })
    {
        DelayLine line (c.maxDelayMs);
        line.setInterpolation (c.interpolation);
        line.setMinimumDelay (c.minimumDelay);
        line.prepare (1, c.sampleRate);
        ASSERT_EQ (line.getRingLength(), c.expectedRingLength);

        const int n = line.getRingLength();
        const int echo = c.expectedEcho >= 0 ? c.expectedEcho : (c.interpolation == DelayLine::Interpolation::cubic ? n - 2 : n - 3);
        const double delayMs = c.delayMs >= 0.0 ? c.delayMs : 100000.0;

        const auto input = noise ((std::size_t) n * 4 + 777, 11);
        const auto out = runLine (line, input, (float) delayMs, callSize);

        int mismatches = 0;
        for (std::size_t t = 0; t < out.size() && mismatches < 5; ++t)
        {
            const float expected = t >= (std::size_t) echo ? input[t - (std::size_t) echo] : 0.0f;
            if (std::abs (out[t] - expected) > 2e-4f)
            {
                ADD_FAILURE() << "call size " << callSize << ", sample " << t << ": " << out[t] << " instead of " << expected;
                ++mismatches;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    DelayTimes, DelayLineEcho,
    ::testing::Values (
        // 0 ms gives the shortest echo, minimumDelay + 65 samples (+ 64 when linear).
        EchoCase { 44100.0, 20.0f, 948, 0.0, DelayLine::Interpolation::cubic, 64.0f, 129 },
        EchoCase { 44100.0, 20.0f, 948, 0.0, DelayLine::Interpolation::linear, 64.0f, 128 },
        EchoCase { 48000.0, 20.0f, 1024, 0.0, DelayLine::Interpolation::cubic, 10.0f, 75 },
        // Whole-sample delays: 441 samples at 44.1 kHz, 480 at 48 kHz, 96 at 8 kHz.
        EchoCase { 44100.0, 20.0f, 948, 10.0, DelayLine::Interpolation::cubic, 64.0f, 441 + 65 },
        EchoCase { 48000.0, 20.0f, 1024, 10.0, DelayLine::Interpolation::linear, 64.0f, 480 + 64 },
        EchoCase { 8000.0, 20.0f, 224, 12.0, DelayLine::Interpolation::cubic, 64.0f, 96 + 65 },
        // Beyond the ring the delay stops at the longest one whose samples are all still held.
        EchoCase { 44100.0, 20.0f, 948, -1.0, DelayLine::Interpolation::cubic, 64.0f, -1 },
        EchoCase { 44100.0, 20.0f, 948, -1.0, DelayLine::Interpolation::linear, 64.0f, -1 },
        EchoCase { 96000.0, 13.0f, 1312, -1.0, DelayLine::Interpolation::cubic, 64.0f, -1 },
        EchoCase { 22050.0, 2100.0f, 46372, 2000.0, DelayLine::Interpolation::cubic, 64.0f, 44100 + 65 }),
    [] (const auto& testInfo) {
        const auto& c = testInfo.param;
        return "rate" + std::to_string ((int) c.sampleRate) + (c.delayMs < 0.0 ? std::string ("_longest") : "_ms" + std::to_string ((int) c.delayMs))
             + (c.interpolation == DelayLine::Interpolation::cubic ? "_cubic" : "_linear") + "_min" + std::to_string ((int) c.minimumDelay);
    });

// An owner reads a chunk before it writes it: up to the longest chunk the line allows, even the
// shortest (fractional) delay reads only samples written before the chunk, so the echo is the one a
// sample-by-sample run gives.
TEST (DelayLine, LongestChunksReadOnlySamplesWrittenBefore)
{
    for (int interpolation : { (int) DelayLine::Interpolation::cubic, (int) DelayLine::Interpolation::linear })
        for (float minimumDelay : { 64.0f, 10.5f, 64.75f })
        {
            const auto run = [&] (bool longestChunks, std::size_t callSize) {
                DelayLine line (20.0f);
                line.setInterpolation (interpolation);
                line.setMinimumDelay (minimumDelay);
                line.prepare (1, 48000.0);
                if (longestChunks)
                    line.maxBlockSize = line.longestChunk();
                return runLine (line, noise (3000, 12), 0.0f, callSize);
            };

            const auto sampleBySample = run (false, 1);
            const auto chunked = run (true, WorkBuffer::capacity);
            for (std::size_t t = 0; t < chunked.size(); ++t)
                ASSERT_EQ (chunked[t], sampleBySample[t]) << "minimum delay " << minimumDelay << ", interpolation " << interpolation << ", sample " << t;
        }
}

// An owner that knows the block's shortest delay may read chunks as long as that delay allows:
// at whole, fractional and clamped delays (below the minimum, NaN) those chunks read only
// samples written before them, so the echo is the one a sample-by-sample run gives.
TEST (DelayLine, ChunksAtTheShortestDelayReadOnlySamplesWrittenBefore)
{
    for (int interpolation : { (int) DelayLine::Interpolation::cubic, (int) DelayLine::Interpolation::linear })
        for (float delayMs : { 3.0f, 3.01f, 4.99f, 0.5f, std::nanf ("") })
        {
            const auto run = [&] (bool longestChunks, std::size_t callSize) {
                DelayLine line (20.0f);
                line.setInterpolation (interpolation);
                line.prepare (1, 48000.0);
                if (longestChunks)
                    line.maxBlockSize = line.longestChunkAt (delayMs * 0.001f);
                return runLine (line, noise (3000, 13), delayMs, callSize);
            };

            const auto sampleBySample = run (false, 1);
            const auto chunked = run (true, WorkBuffer::capacity);
            for (std::size_t t = 0; t < chunked.size(); ++t)
                ASSERT_EQ (chunked[t], sampleBySample[t]) << "delay " << delayMs << " ms, interpolation " << interpolation << ", sample " << t;
        }
}

TEST (DelayLine, CubicReaderReproducesACubicExactly)
{
    constexpr double rate = 44100.0;
    const auto cubic = [] (double t)
    {
        const double u = (t - 3000.0) / 1000.0;
        return 0.3 - 0.8 * u + 0.5 * u * u + 0.2 * u * u * u;
    };

    for (float delaySamples : { 64.0f, 100.25f, 333.5f, 500.9f })
    {
        DelayLine line (20.0f);
        line.prepare (1, rate);

        std::vector<float> block (64);
        std::vector<float> times (64, delaySamples / (float) rate);
        std::vector<float> out (64);
        for (int start = 0; start < 6000; start += 64)
        {
            for (int i = 0; i < 64; ++i)
                block[(std::size_t) i] = (float) cubic (start + i);
            line.readDelayed (times.data(), out.data(), 0, 64);
            line.writeBlock (block.data(), 64, 0);

            if (start < 1000)
                continue;
            // The line works with the delay as the float product of seconds and rate.
            const double exactDelay = (double) std::max (delaySamples / (float) rate * (float) rate, 64.0f) + 65.0;
            for (int i = 0; i < 64; ++i)
                EXPECT_NEAR (out[(std::size_t) i], cubic (start + i - exactDelay), 2e-5) << "delay " << delaySamples;
        }
    }
}

TEST (DelayLine, ResetSilencesTheMemoryAndKeepsTheEchoTime)
{
    DelayLine line (20.0f);
    line.prepare (2, 44100.0);

    auto loud = noise (3000, 5);
    runLine (line, loud, 10.0f, 64);
    line.reset();

    std::vector<float> impulse (2000, 0.0f);
    impulse[100] = 1.0f;
    const auto out = runLine (line, impulse, 10.0f, 64);
    for (std::size_t t = 0; t < out.size(); ++t)
        EXPECT_NEAR (out[t], t == 100 + 441 + 65 ? 1.0f : 0.0f, 1e-4f) << t;
}

TEST (DelayLine, FeedbackRepeatsTheEchoWithFallingLevel)
{
    DelayLine line (20.0f);
    line.prepare (1, 48000.0);

    std::vector<float> data (4096, 0.0f);
    data[0] = 1.0f;
    DelayLineParameters parameters;
    parameters.delayTime.setConstant (5.0f);
    parameters.feedback.setConstant (0.5f);
    effectTest::runChannel (line, parameters, data);

    const int period = 240 + 65;
    for (std::size_t t = 0; t < data.size(); ++t)
    {
        const bool onEcho = t > 0 && t % period == 0;
        const float expected = onEcho ? std::pow (0.5f, (float) (t / period) - 1.0f) : 0.0f;
        EXPECT_NEAR (data[t], expected, 1e-4f) << t;
    }
}

// A fixed tap reads what the cubic reader reads at the nearest whole delay, over many trips
// round the ring, for call sizes that end on every ring slot, the clamped delays included.
TEST (DelayLine, TapReadsTheCubicReadersSampleAtTheNearestWholeDelay)
{
    for (const float delaySamples : { 0.0f, 64.0f, 100.4f, 100.6f, 500.0f, 880.0f, 1.0e6f })
    {
        for (std::size_t callSize : { 1u, 63u, 64u })
        {
            DelayLine tapped (20.0f), cubic (20.0f);
            tapped.prepare (1, 44100.0);
            cubic.prepare (1, 44100.0);
            const float whole = std::round (std::clamp (delaySamples, 64.0f, tapped.getMaximumDelaySamples()));
            const std::vector<float> seconds (callSize, whole / 44100.0f);

            const auto input = noise ((std::size_t) tapped.getRingLength() * 4 + 777, 5);
            std::vector<float> spare (callSize), fromCubic (callSize);
            for (std::size_t start = 0; start + callSize <= input.size(); start += callSize)
            {
                const float* fromTap = tapped.readTap (delaySamples, spare.data(), 0, callSize);
                cubic.readDelayed (seconds.data(), fromCubic.data(), 0, callSize);
                // The cubic reader's delay comes back from seconds with a rounding error of its own.
                // A tap in the ring holds only until the next write.
                for (std::size_t i = 0; i < callSize; ++i)
                    ASSERT_NEAR (fromTap[i], fromCubic[i], 1.0e-4f) << "delay " << delaySamples << ", call size " << callSize
                                                                   << ", at " << start + i;
                tapped.writeBlock (input.data() + start, callSize, 0);
                cubic.writeBlock (input.data() + start, callSize, 0);
            }
        }
    }
}

// A tap asked for the same delay again follows a change of the line's minimum delay: it reads
// what a line set up with the new minimum from the start reads.
TEST (DelayLine, TapFollowsAChangedMinimumDelay)
{
    constexpr std::size_t callSize = 32;
    constexpr float delaySamples = 10.0f;
    DelayLine changed (20.0f), fresh (20.0f);
    changed.prepare (1, 44100.0);
    fresh.prepare (1, 44100.0);
    fresh.setMinimumDelay (4.0f);

    const auto input = noise (callSize * 8, 9);
    std::vector<float> spareChanged (callSize), spareFresh (callSize);
    for (std::size_t start = 0; start < input.size(); start += callSize)
    {
        if (start == callSize * 4)
            changed.setMinimumDelay (4.0f);
        const float* a = changed.readTap (delaySamples, spareChanged.data(), 0, callSize);
        const float* b = fresh.readTap (delaySamples, spareFresh.data(), 0, callSize);
        if (start >= callSize * 4)
            for (std::size_t i = 0; i < callSize; ++i)
                ASSERT_EQ (a[i], b[i]) << "at " << start + i;
        changed.writeBlock (input.data() + start, callSize, 0);
        fresh.writeBlock (input.data() + start, callSize, 0);
    }
}

// A held read left in the ring gives what readHeldDelay reads into a buffer, bit for bit, and still
// does after the next block has been written (in the ring, or by writeBlock where that wraps):
// whole delays in the ring, fractional ones and a delay at the line's limit in the spare
// buffer, over many trips round the ring for call sizes that end on every ring slot.
TEST (DelayLine, HeldReadsInTheRingMatchReadsIntoABufferWhileTheNextBlockIsWritten)
{
    // At 32 kHz these delays come out in whole samples (the shortest below the line's minimum),
    // but for the fraction; the last is clamped to the line's limit, N - 2 samples behind the
    // next write, where only calls of up to two samples stay clear of it.
    struct Case
    {
        float seconds;
        std::size_t longestInRing;
    };
    for (const auto& [seconds, longestInRing] : { Case { 0.0f, 128 }, Case { 1.0f / 512.0f, 128 }, Case { 100.25f / 32000.0f, 0 },
                                                  Case { 1.0f / 64.0f, 128 }, Case { 1.0f, 2 } })
        for (std::size_t callSize : { 2u, 63u, 64u, 128u })
        {
            DelayLine held (20.0f), reference (20.0f);
            held.prepare (1, 32000.0);
            reference.prepare (1, 32000.0);
            const auto input = noise ((std::size_t) held.getRingLength() * 3 + 555, 11);
            std::vector<float> spare (callSize), expected (callSize);
            bool inRing = false;
            for (std::size_t start = 0; start + callSize <= input.size(); start += callSize)
            {
                const float* block = held.readHeld (seconds, spare.data(), 0, callSize);
                reference.readHeldDelay (seconds, expected.data(), 0, callSize);
                inRing = inRing || block != spare.data();

                if (float* slots = held.nextWrite (callSize, 0))
                {
                    std::copy_n (input.data() + start, callSize, slots);
                    held.finishWrite (callSize, 0);
                }
                else
                    held.writeBlock (input.data() + start, callSize, 0);
                reference.writeBlock (input.data() + start, callSize, 0);
                ASSERT_TRUE (std::equal (expected.begin(), expected.end(), block))
                    << "delay " << seconds << " s, call size " << callSize << ", at " << start;
            }
            EXPECT_EQ (inRing, callSize <= longestInRing) << "delay " << seconds << " s, call size " << callSize;
        }
}

// A block rendered in the ring itself (nextWrite, finishWrite, or writeBlock where the stretch
// wraps) leaves the line as writeBlock does: the same samples for every reader, mirror included
// (a fractional delay reads across the wrap), and the same silence count, over many trips round
// the ring for call sizes that end on every ring slot.
TEST (DelayLine, WritesInTheRingMatchWriteBlock)
{
    for (std::size_t callSize : { 1u, 63u, 64u })
    {
        DelayLine copied (20.0f), inRing (20.0f);
        copied.prepare (1, 44100.0);
        inRing.prepare (1, 44100.0);
        const std::vector<float> seconds (callSize, 300.5f / 44100.0f);
        auto input = noise ((std::size_t) copied.getRingLength() * 3 + 777, 9);
        // A silent stretch longer than the ring, so that both lines come to hold silence.
        std::fill (input.begin() + copied.getRingLength(), input.begin() + copied.getRingLength() * 5 / 2, 0.0f);

        std::vector<float> fromCopied (callSize), fromRing (callSize);
        for (std::size_t start = 0; start + callSize <= input.size(); start += callSize)
        {
            copied.readDelayed (seconds.data(), fromCopied.data(), 0, callSize);
            inRing.readDelayed (seconds.data(), fromRing.data(), 0, callSize);
            ASSERT_EQ (fromRing, fromCopied) << "call size " << callSize << ", at " << start;
            ASSERT_EQ (inRing.holdsSilence (0), copied.holdsSilence (0)) << "call size " << callSize << ", at " << start;

            copied.writeBlock (input.data() + start, callSize, 0);
            if (float* slots = inRing.nextWrite (callSize, 0))
            {
                std::copy_n (input.data() + start, callSize, slots);
                inRing.finishWrite (callSize, 0);
            }
            else
                inRing.writeBlock (input.data() + start, callSize, 0);
        }
        EXPECT_TRUE (inRing.holdsSilence (0) == copied.holdsSilence (0));
    }
}

// A delay that holds for a whole call is read in contiguous stretches; it must give what the
// per-sample reader gives. The second line's calls end on a slightly different delay, which
// sends them through the per-sample reader; every sample before that one must agree, over many
// trips round the ring, for call sizes that end on every ring slot and fractional, whole and
// clamped delays. At a whole delay both give the sample itself; at a fraction the steady reader
// weighs the four neighbours with weights worked out once. Each reader is within two ulps of the
// neighbours' level (here below 1) of the exact interpolation, so the two agree within three.
TEST (DelayLine, SteadyDelaysReadWhatThePerSampleReaderReads)
{
    struct Case
    {
        float delaySamples;
        float tolerance;
    };
    constexpr float threeUlpsOfOne = 3.0f * 1.1920929e-7f;
    for (const auto& [delaySamples, tolerance] : { Case { 0.0f, 0.0f }, Case { 64.0f, 0.0f }, Case { 100.25f, threeUlpsOfOne },
                                                   Case { 333.7f, threeUlpsOfOne }, Case { 880.0f, 0.0f }, Case { 1.0e6f, 0.0f } })
    {
        for (std::size_t callSize : { 2u, 63u, 64u, 200u })
        {
            DelayLine steady (20.0f), moving (20.0f);
            steady.prepare (1, 44100.0);
            moving.prepare (1, 44100.0);
            const std::vector<float> held (callSize, delaySamples / 44100.0f);
            std::vector<float> ending (held);
            ending.back() = (delaySamples + 0.5f) / 44100.0f;

            const auto input = noise ((std::size_t) steady.getRingLength() * 3 + 555, 9);
            std::vector<float> fromSteady (callSize), fromMoving (callSize);
            for (std::size_t start = 0; start + callSize <= input.size(); start += callSize)
            {
                steady.readDelayed (held.data(), fromSteady.data(), 0, callSize);
                moving.readDelayed (ending.data(), fromMoving.data(), 0, callSize);
                steady.writeBlock (input.data() + start, callSize, 0);
                moving.writeBlock (input.data() + start, callSize, 0);
                for (std::size_t i = 0; i + 1 < callSize; ++i)
                    ASSERT_NEAR (fromSteady[i], fromMoving[i], tolerance)
                        << "delay " << delaySamples << ", call size " << callSize << ", at " << start + i;
            }
        }
    }
}

// The moving reader of every set this CPU runs reads what the four-wide one reads, bit for bit:
// calls of every length up to two stretches (so each ends its last batch part-way), read
// positions on both sides of the ring's wrap, and delays swept fast and slowly through whole
// samples and past both limits.
TEST (DelayLine, EveryCubicReaderReadsTheSameValues)
{
    if (effectTest::wideSets().empty())
        GTEST_SKIP() << "this CPU runs only the four-wide reader";

    constexpr int ringLength = 1024;
    const auto storage = noise (ringLength + 4, 17);
    alignas (64) std::int32_t positions[DelayLine::CubicRead::stageLength];
    alignas (64) float fractions[DelayLine::CubicRead::stageLength];
    // A sweep of 1000 samples over the call moves every read by whole samples; one of 3 leaves
    // most batches reading positions in a row, and some crossing a whole sample or the wrap.
    for (auto set : effectTest::wideSets())
        for (float sweep : { 1000.0f, 3.0f })
            for (int writePos : { 4, 70, 200, ringLength - 10, ringLength + 3 })
                for (std::size_t count = 1; count <= 2 * DelayLine::CubicRead::stageLength + 3; ++count)
                {
                    std::vector<float> delays (count);
                    for (std::size_t i = 0; i < count; ++i)
                        delays[i] = (30.0f + sweep * (float) i / (float) count + 0.37f * (float) writePos) / 48000.0f;
                    std::vector<float> expected (count), actual (count);
                    DelayLine::CubicRead read { storage.data(), ringLength, 48000.0f, 64.0f, (float) (ringLength - 67), writePos,
                                                delays.data(), expected.data(), count, positions, fractions };
                    DelayLine::readCubicPortable (read);
                    read.out = actual.data();
                    DelayLine::cubicReaderFor (set) (read);
                    ASSERT_EQ (actual, expected) << FmLaneKernel::nameOf (set) << ", sweep " << sweep << ", write position " << writePos << ", count " << count;
                }
}

// The held reader of every set this CPU runs gives what the baseline's gives, bit for bit, for
// stretches of every length up to past a few batches (each ending its last batch part-way).
TEST (DelayLine, EveryStretchReaderReadsTheSameValues)
{
    if (effectTest::wideSets().empty())
        GTEST_SKIP() << "this CPU runs only the baseline reader";

    const auto storage = noise (80, 23);
    const DelayLine::StretchWeights weights { -0.0390625f, 0.8671875f, 0.1953125f, -0.0234375f };
    for (auto set : effectTest::wideSets())
        for (int count = 1; count <= 67; ++count)
        {
            std::vector<float> expected (count), actual (count);
            DelayLine::readStretchPortable (storage.data() + 3, expected.data(), count, weights);
            DelayLine::stretchReaderFor (set) (storage.data() + 3, actual.data(), count, weights);
            ASSERT_EQ (actual, expected) << FmLaneKernel::nameOf (set) << ", count " << count;
        }
}
