#include "engine/blocks/ChunkStartBiquad.h"
#include "engine/blocks/BiquadFilter.h"
#include "engine/core/EngineLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
    // A cutoff smoother's section (100 Hz low-pass at -3 dB) as the voice filter sets it up.
    VectorKit::BiquadTaps smootherTaps (double sampleRate)
    {
        BiquadFilter filter (BiquadType::lowPass, 1);
        filter.prepare (1, sampleRate);
        return filter.tapsFor (100.0f, -3.0f, 0.0f);
    }

    // Cutoff notes that wander, with modulation that jumps by up to four octaves.
    struct Feed
    {
        explicit Feed (std::size_t length)
            : cutoff (length), modulation (length)
        {
            std::uint32_t seed = 12345;
            const auto next = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return (float) (seed >> 8) / 16777216.0f;
            };
            float note = 60.0f, jump = 0.0f;
            for (std::size_t i = 0; i < length; ++i)
            {
                note = std::clamp (note + (next() - 0.5f) * 0.5f, 20.0f, 130.0f);
                if (next() < 0.003f)
                    jump = (next() - 0.5f) * 96.0f;
                cutoff[i] = note;
                modulation[i] = jump;
            }
        }
        std::vector<float> cutoff, modulation;
    };

    struct Case
    {
        std::size_t n, every;
        bool withAddend;
    };

    const Case cases[] = {
        { 256, 64, true },  // the heavy voice case: four chunks a block
        { 100, 64, true },  // the short last chunk of a block of another length
        { 255, 7, false },  // chunks that are no multiple of the sums' width
        { 256, 256, true }, // one chunk a call
        { 64, 2, false },
    };
}

// The kept outputs agree with the recursion to rounding, across many calls, and the state it
// leaves carries on as the recursion's does, beside a section of other taps.
TEST (ChunkStartBiquad, KeptOutputsAgreeWithTheRecursion)
{
    for (double sampleRate : { 44100.0, 192000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.n << " samples in chunks of " << c.every << " at " << sampleRate);
            const auto taps = smootherTaps (sampleRate);
            // Sections share the weights of equal taps: one of the other rate, prepared first and
            // alive throughout, must lend this one nothing.
            ChunkStartBiquad otherRate, sparse;
            otherRate.prepare (smootherTaps (sampleRate == 44100.0 ? 192000.0 : 44100.0), EngineLimits::maxBlockSize);
            sparse.prepare (taps, EngineLimits::maxBlockSize);
            const std::size_t calls = 60;
            const Feed feed (calls * c.n);
            VectorKit::BiquadState sparseState, exactState;
            std::vector<float> kept (c.n), exact (c.n), input (c.n);
            double worst = 0.0, worstState = 0.0;
            for (std::size_t call = 0; call < calls; ++call)
            {
                const float* cutoff = feed.cutoff.data() + call * c.n;
                const float* modulation = c.withAddend ? feed.modulation.data() + call * c.n : nullptr;
                sparse.process (kept.data(), cutoff, modulation, c.n, c.every, sparseState);
                for (std::size_t i = 0; i < c.n; ++i)
                    input[i] = modulation != nullptr ? cutoff[i] + modulation[i] : cutoff[i];
                VectorKit::biquad (exact.data(), input.data(), (int) c.n, taps, exactState);
                for (std::size_t i = 0; i < c.n; i += c.every)
                    worst = std::max (worst, std::abs ((double) kept[i] - (double) exact[i]) / std::abs ((double) exact[i]));
                worstState = std::max ({ worstState, std::abs (sparseState.s1 - exactState.s1), std::abs (sparseState.s2 - exactState.s2) });
                ASSERT_NEAR (sparseState.s1, exactState.s1, 1e-11 * std::abs (exactState.s1) + 1e-9);
                ASSERT_NEAR (sparseState.s2, exactState.s2, 1e-11 * std::abs (exactState.s2) + 1e-9);
            }
            RecordProperty ((testing::Message() << "worstRelative" << c.n << "x" << c.every << "at" << sampleRate).GetString(),
                            (testing::Message() << worst << ", delay values (absolute) " << worstState).GetString());
            // One float rounding of a note near 130 is 7.6e-6 semitones: 5.9e-8 relative.
            EXPECT_LE (worst, 1.2e-7);
        }
}

// A smoother fed silence clears its memory as the recursion does, instead of decaying towards
// the subnormal range.
TEST (ChunkStartBiquad, SilenceClearsTheMemory)
{
    const auto taps = smootherTaps (48000.0);
    ChunkStartBiquad sparse;
    sparse.prepare (taps, EngineLimits::maxBlockSize);
    const Feed feed (256);
    std::vector<float> silence (256, 0.0f), kept (256), exact (256);
    VectorKit::BiquadState sparseState, exactState;
    sparse.process (kept.data(), feed.cutoff.data(), nullptr, 256, 64, sparseState);
    VectorKit::biquad (exact.data(), feed.cutoff.data(), 256, taps, exactState);
    int calls = 0;
    for (; calls < 10000 && (exactState.s1 != 0.0 || exactState.s2 != 0.0); ++calls)
    {
        sparse.process (kept.data(), silence.data(), nullptr, 256, 64, sparseState);
        VectorKit::biquad (exact.data(), silence.data(), 256, taps, exactState);
    }
    ASSERT_LT (calls, 10000);
    sparse.process (kept.data(), silence.data(), nullptr, 256, 64, sparseState);
    EXPECT_EQ (sparseState.s1, 0.0);
    EXPECT_EQ (sparseState.s2, 0.0);
    EXPECT_EQ (kept[192], 0.0f);
}

// Every instruction set sums in the same order: the same bits from each.
TEST (ChunkStartBiquad, EveryInstructionSetGivesTheSameBits)
{
    const auto taps = smootherTaps (44100.0);
    std::vector<std::vector<float>> outputs;
    std::vector<VectorKit::BiquadState> states;
    for (auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2, FmLaneKernel::InstructionSet::avx512 })
    {
        ChunkStartBiquad sparse;
        sparse.prepare (taps, EngineLimits::maxBlockSize);
        if (! sparse.choose (set))
            continue;
        SCOPED_TRACE (FmLaneKernel::nameOf (set));
        std::vector<float> kept;
        VectorKit::BiquadState state;
        const Feed feed (20 * 256);
        for (const auto& c : cases)
            for (std::size_t start = 0; start + c.n <= feed.cutoff.size(); start += c.n)
            {
                std::vector<float> out (c.n);
                sparse.process (out.data(), feed.cutoff.data() + start, c.withAddend ? feed.modulation.data() + start : nullptr,
                                c.n, c.every, state);
                for (std::size_t i = 0; i < c.n; i += c.every)
                    kept.push_back (out[i]);
            }
        if (! outputs.empty())
        {
            EXPECT_EQ (kept, outputs.front());
            EXPECT_EQ (state.s1, states.front().s1);
            EXPECT_EQ (state.s2, states.front().s2);
        }
        outputs.push_back (kept);
        states.push_back (state);
    }
}
