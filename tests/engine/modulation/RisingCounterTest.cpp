/*
 * Checks that riseBelow returns the same count and the bit-identical value as adding the increment
 * one rounded float addition at a time, stopping before the limit is reached or after maxCount
 * additions. The first test runs fixed edge cases and then a seeded sweep of LFO-like steps. The
 * second test carries one RisingRun across 200 calls whose increment, limit and length cycle, and
 * stops at the first mismatch. Values are compared as bit patterns, so a NaN result must match
 * exactly and not just fail equality.
 */
#include "engine/modulation/RisingCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    // The loop riseBelow stands for: one rounded float addition at a time.
    RisingCounter addOneAtATime (float counter, float increment, float limit, int maxCount)
    {
        // count is the number of additions kept. For example, counter 1.0, increment 0.25 and
        // limit 1.75 keep 1.25 and 1.5, then stop because 1.75 >= 1.75, returning {1.5, 2}. A NaN
        // limit or counter makes the comparison false, so the loop runs all maxCount additions.
        int count = 0;
        for (; count < maxCount; ++count)
        {
            const float next = counter + increment;
            if (next >= limit)
                break;
            counter = next;
        }
        return { counter, count };
    }

    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits = 0;
        // Copying through memcpy reads the float's bit pattern without breaking aliasing rules.
        // Comparing those bits makes NaN match NaN and tells 0.0 from -0.0, which == would treat
        // as equal.
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    struct Case
    {
        const char* what;
        float counter, increment, limit;
        int maxCount;
    };

    void expectSameAsTheLoop (const Case& c)
    {
        const auto expected = addOneAtATime (c.counter, c.increment, c.limit, c.maxCount);
        const auto taken = riseBelow (c.counter, c.increment, c.limit, c.maxCount);
        // The case name and inputs are printed so a failing sweep entry can be reproduced.
        EXPECT_EQ (taken.count, expected.count) << c.what << " counter " << c.counter << " increment " << c.increment;
        EXPECT_EQ (bitsOf (taken.value), bitsOf (expected.value))
            << c.what << " counter " << c.counter << " increment " << c.increment << ": " << taken.value << " vs " << expected.value;
    }
}

TEST (RisingCounter, TakesTheSameStepsAndValuesAsAddingOneAtATime)
{
    const float ms44 = (float) (1000.0 / 44100.0), ms48 = (float) (1000.0 / 48000.0), ms96 = (float) (1000.0 / 96000.0);
    // With default round-to-nearest-even, 1 + 0.5 grid rounds back to 1, so that counter stalls
    // and runs to maxCount. 1 + 1.5 grid rounds up to 1 + 2 grid.
    const float oneGrid = std::ldexp (1.0f, -23); // the grid of [1, 2)
    const std::vector<Case> cases {
        { "from zero", 0.0f, ms48, 100.0f, 256 },
        { "from a subnormal", 1.0e-40f, ms48, 100.0f, 256 },
        { "crossing 1", 0.99f, ms48, 100.0f, 256 },
        { "crossing 64 at 44.1 kHz", 63.0f, ms44, 1000.0f, 4096 },
        { "just below a power of two", std::nextafter (8.0f, 0.0f), ms96, 100.0f, 256 },
        { "on a power of two", 16.0f, ms96, 100.0f, 256 },
        { "stops before the limit", 49.5f, ms48, 50.0f, 256 },
        { "limit inside the first binade", 0.5f, ms48, 0.75f, 256 },
        { "a limit reached exactly", 1.0f, 0.25f, 1.75f, 256 },
        { "already past the limit", 120.0f, ms48, 100.0f, 256 },
        { "one addition allowed", 3.0f, ms48, 100.0f, 1 },
        { "nothing allowed", 3.0f, ms48, 100.0f, 0 },
        { "a tie: one and a half grid steps", 1.0f, 1.5f * oneGrid, 2.0f, 4096 },
        { "a tie: half a grid step", 1.0f, 0.5f * oneGrid, 2.0f, 4096 },
        { "below half a grid step: stalls", 1.0f, 0.25f * oneGrid, 2.0f, 4096 },
        { "just above half a grid step", 1.0f, 0.5f * oneGrid + std::ldexp (1.0f, -40), 2.0f, 4096 },
        { "a tie in the next binade", 1.9999f, 3.0f * oneGrid, 8.0f, 4096 },
        { "increment larger than the counter", 0.001f, 0.75f, 100.0f, 256 },
        { "huge counter", 1.0e30f, 1.0e23f, 3.0e38f, 4096 },
        { "infinite limit", 1.0f, ms48, INFINITY, 4096 },
        { "NaN limit", 1.0f, ms48, NAN, 256 },
        { "NaN counter", NAN, ms48, 100.0f, 256 },
    };
    // Each case is checked on its own, and EXPECT lets the remaining cases run after a failure.
    for (const auto& c : cases)
        expectSameAsTheLoop (c);

    // LFO periods from 0.01 Hz to 50 Hz at common rates, from counters all over each step,
    // near its powers of two and across a whole block.
    std::mt19937 random (31);
    for (const double sampleRate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (const float rate : { 0.01f, 0.1f, 0.7f, 1.0f, 5.0f, 13.3f, 50.0f })
        {
            const auto increment = (float) (1000.0 / sampleRate);
            // This is half the LFO period in milliseconds. For example, 5 Hz gives 1000 / 5 * 0.5
            // = 100 ms, which serves as the limit.
            const float stepMs = 1000.0f / rate * 0.5f;
            std::uniform_real_distribution<float> anywhere (0.0f, stepMs);
            for (int trial = 0; trial < 40; ++trial)
            {
                // power lies in [-8, 15]. nearPower then backs off 0 to 63 increments from
                // 2^power, so runs start just below a change of float spacing. For small powers
                // the start can be negative.
                const int power = (int) (random() % 24) - 8;
                const float nearPower = std::ldexp (1.0f, power) - (float) (random() % 64) * increment;
                for (const float counter : { anywhere (random), nearPower, std::nextafter (std::ldexp (1.0f, power), 0.0f) })
                    for (const int maxCount : { 16, 256, 4096 })
                        expectSameAsTheLoop ({ "sweep", counter, increment, stepMs, maxCount });
            }
        }
}

// A caller that keeps its run between calls (as the LFO's random steps do from block to block)
// must see the loop's values whatever lengths its calls have, and a run must not be taken for
// another increment or limit.
TEST (RisingCounter, ARunCarriedFromCallToCallTakesTheLoopsSteps)
{
    const float ms48 = (float) (1000.0 / 48000.0), ms44 = (float) (1000.0 / 44100.0);
    const float oneGrid = std::ldexp (1.0f, -23);
    // Each call takes the next increment, limit and length of its case, in turn.
    struct Calls
    {
        const char* what;
        float counter;
        std::vector<float> increments, limits;
        std::vector<int> lengths;
    };
    const std::vector<Calls> cases {
        { "blocks of 256 up to the limit", 0.5f, { ms48 }, { 100.0f }, { 256 } },
        { "single additions and short calls", 3.0f, { ms48 }, { 100.0f }, { 1, 2, 1, 7, 1, 1, 64 } },
        { "a call ends just before a power of two", 63.0f - 20.0f * ms48, { ms48 }, { 100.0f }, { 19, 1, 1, 256 } },
        { "the rate changes between calls", 10.0f, { ms48, ms44, ms48, 2.0f * ms48 }, { 1000.0f }, { 100, 100, 50, 300 } },
        { "the limit changes between calls", 10.0f, { ms48 }, { 100.0f, 100.0f, 50.0f }, { 128 } },
        { "a stalled counter", 1.0f, { 0.25f * oneGrid }, { 2.0f }, { 256, 1 } },
        { "a tie", 1.0f, { 1.5f * oneGrid }, { 2.0f }, { 100, 3 } },
    };
    for (const auto& c : cases)
    {
        // A fresh run per case keeps state from one case out of the next.
        RisingRun run;
        float counter = c.counter;
        for (std::size_t call = 0; call < 200; ++call)
        {
            // The modulo cycles each list, so lengths {19, 1, 1, 256} repeat across the 200 calls.
            const float increment = c.increments[call % c.increments.size()];
            const float limit = c.limits[call % c.limits.size()];
            const int length = c.lengths[call % c.lengths.size()];
            // The reference loop gets the same counter but no run, so any state riseBelow carries
            // must not change the result.
            const auto loop = addOneAtATime (counter, increment, limit, length);
            const auto taken = riseBelow (counter, increment, limit, length, run);
            // ASSERT ends the case at the first mismatch, because every later call starts from
            // this call's value.
            ASSERT_EQ (taken.count, loop.count) << c.what << ", call " << call;
            ASSERT_EQ (bitsOf (taken.value), bitsOf (loop.value)) << c.what << ", call " << call;
            // As the LFO does: a counter that reached its limit starts again below it.
            counter = taken.count < length ? taken.value - 0.5f * limit : taken.value;
        }
    }
}
