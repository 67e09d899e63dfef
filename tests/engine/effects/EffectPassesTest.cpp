#include "engine/effects/EffectPasses.h"

#include "engine/vector/VectorKernels.h"

#include "tests/engine/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Every pass gives the same values on every set this CPU runs: noise in every buffer, counts
// that leave each set a tail, the chorus's delays over their own wave too.
TEST (EffectPasses, EverySetGivesTheSameValues)
{
    if (effectTest::wideSets().empty())
        GTEST_SKIP() << "this CPU runs only the baseline passes";

    using Buffers = std::vector<std::vector<float>>;
    struct Case
    {
        std::string name;
        std::function<void (const EffectPasses::Functions&, Buffers&, std::size_t)> run;
    };
    const Case cases[] {
        { "feed and blend", [] (const EffectPasses::Functions& f, Buffers& b, std::size_t n) { f.feedAndBlend (b[0].data(), b[1].data(), b[2].data(), b[3].data(), n, 0.3f, 0.8f); } },
        { "chorus delays", [] (const EffectPasses::Functions& f, Buffers& b, std::size_t n) { f.chorusDelays (b[0].data(), b[1].data(), -1.0f, b[2].data(), b[3].data(), n); } },
        { "chorus delays over the wave", [] (const EffectPasses::Functions& f, Buffers& b, std::size_t n) { f.chorusDelays (b[0].data(), b[0].data(), 1.0f, b[2].data(), b[3].data(), n); } },
        { "tremolo", [] (const EffectPasses::Functions& f, Buffers& b, std::size_t n) {
             float* channels[] { b[0].data(), b[1].data() };
             f.tremolo (channels, 2, b[2].data(), n, 0.6f, 0.9f);
         } },
    };
    for (auto set : effectTest::wideSets())
        for (const auto& testCase : cases)
            for (std::size_t count : { 1u, 13u, 31u, 256u })
            {
                Buffers results[2];
                for (std::size_t s = 0; s < 2; ++s)
                {
                    for (unsigned k = 0; k < 4; ++k)
                        results[s].push_back (effectTest::noise (count, 80 + k));
                    testCase.run (s == 0 ? EffectPasses::baseline : EffectPasses::forSet (set), results[s], count);
                }
                EXPECT_EQ (results[1], results[0]) << FmLaneKernel::nameOf (set) << ", " << testCase.name << ", count " << count;
            }
}

// Bit patterns, so that NaNs compare equal where they are the same.
static std::vector<std::uint32_t> bitsOf (const std::vector<float>& values)
{
    std::vector<std::uint32_t> bits (values.size());
    std::memcpy (bits.data(), values.data(), values.size() * sizeof (float));
    return bits;
}

// The chorus's delay pass returns the shortest delay it wrote on every set, a negative delay or
// NaN counted as 0 (the reader takes those at its shortest delay), and whether the delays all
// equal the first as allEqual has it (the reader then skips its scan), for counts that leave each
// set a tail.
TEST (EffectPasses, ChorusDelaysGiveTheShortestDelayWrittenAndWhetherTheyHold)
{
    std::vector<EffectPasses::Functions> sets { EffectPasses::baseline };
    for (auto set : effectTest::wideSets())
        sets.push_back (EffectPasses::forSet (set));
    const auto wave = effectTest::noise (256, 90), depth = effectTest::noise (256, 91);
    const auto noDepth = std::vector<float> (256, 0.0f), held = std::vector<float> (256, 20.0f);
    struct Case
    {
        std::string name;
        std::vector<float> time, depth;
    };
    auto withNaN = held, firstNaN = held, lastMoved = held;
    withNaN[200] = std::nanf ("");
    firstNaN[0] = std::nanf ("");
    lastMoved[255] = 20.5f;
    const Case cases[] {
        { "positive", held, depth },
        { "some negative", effectTest::noise (256, 92), depth },
        { "a NaN", withNaN, depth },
        { "held", held, noDepth },
        { "held but a NaN", withNaN, noDepth },
        { "held but a NaN first", firstNaN, noDepth },
        { "held but the last", lastMoved, noDepth },
    };
    for (const auto& passes : sets)
        for (const auto& testCase : cases)
            for (std::size_t count : { 1u, 13u, 31u, 256u })
            {
                std::vector<float> seconds (count);
                const auto written = passes.chorusDelays (seconds.data(), wave.data(), 1.0f, testCase.depth.data(),
                                                          testCase.time.data(), count);
                float expected = std::numeric_limits<float>::max();
                for (float s : seconds)
                    expected = std::min (expected, s >= 0.0f ? s : 0.0f);
                EXPECT_EQ (written.shortest, expected) << testCase.name << ", count " << count;
                EXPECT_EQ (written.allEqual, VectorKernels::allEqual (seconds.data(), count)) << testCase.name << ", count " << count;

                // Both channels in one pass give what a pass per channel gives.
                std::vector<float> right (count), left (count), upsideDown (count);
                const auto pair = passes.chorusDelayPair (left.data(), right.data(), wave.data(), testCase.depth.data(),
                                                          testCase.time.data(), count);
                const auto rightAlone = passes.chorusDelays (upsideDown.data(), wave.data(), -1.0f, testCase.depth.data(),
                                                             testCase.time.data(), count);
                EXPECT_EQ (bitsOf (left), bitsOf (seconds)) << testCase.name << ", count " << count;
                EXPECT_EQ (bitsOf (right), bitsOf (upsideDown)) << testCase.name << ", count " << count;
                EXPECT_EQ (pair.channel[0].shortest, written.shortest) << testCase.name << ", count " << count;
                EXPECT_EQ (pair.channel[0].allEqual, written.allEqual) << testCase.name << ", count " << count;
                EXPECT_EQ (pair.channel[1].shortest, rightAlone.shortest) << testCase.name << ", count " << count;
                EXPECT_EQ (pair.channel[1].allEqual, rightAlone.allEqual) << testCase.name << ", count " << count;
            }
}

// The ping-pong step gives the same values on every set this CPU runs: both channels' sides,
// the wet signal apart (in its own buffer and over the input) and blended, for counts that leave
// each set a tail.
TEST (EffectPasses, EveryPingPongStepGivesTheSameValues)
{
    if (effectTest::wideSets().empty())
        GTEST_SKIP() << "this CPU runs only the baseline step";
    const auto baseline = EffectPasses::baseline;

    const auto stereo = effectTest::noise (300, 60), feedback = effectTest::noise (300, 61);
    for (auto wideSet : effectTest::wideSets())
        for (bool blended : { false, true })
            for (bool outOverIn : { false, true })
                for (bool nearIsA : { false, true })
                    for (std::size_t count : { 1u, 13u, 31u, 256u })
                    {
                        // a, b, aFedBack, in, out and toWrite, once per set.
                        std::vector<float> buffers[2][6];
                        for (auto& run : buffers)
                            for (std::size_t k = 0; k < 6; ++k)
                                run[k] = effectTest::noise (count, 70 + (unsigned) k);

                        for (std::size_t s = 0; s < 2; ++s)
                        {
                            auto& run = buffers[s];
                            const EffectPasses::PingPongStep step { run[0].data(), run[1].data(), run[2].data(), nearIsA, stereo.data(),
                                                                    feedback.data(), run[3].data(),
                                                                    outOverIn ? run[3].data() : run[4].data(), run[5].data(), count,
                                                                    0.7f, 0.4f };
                            const auto functions = s == 0 ? baseline : EffectPasses::forSet (wideSet);
                            (blended ? functions.pingPongBlended : functions.pingPong) (step);
                        }
                        for (std::size_t k = 0; k < 6; ++k)
                            ASSERT_EQ (buffers[1][k], buffers[0][k]) << FmLaneKernel::nameOf (wideSet) << ", blended " << blended << ", out over in " << outOverIn
                                                                     << ", near is A " << nearIsA << ", count " << count
                                                                     << ", buffer " << k;
                    }
}
