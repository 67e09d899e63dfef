#include "tests/engine/blocks/BiquadTestSupport.h"

#include "engine/blocks/BiquadFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <vector>

using namespace biquadtest;

namespace
{
    std::vector<float> noise (std::size_t n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v (n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    BiquadFilterParameters constants (float frequency, float resonance, float gain = 0.0f)
    {
        BiquadFilterParameters p;
        p.frequency.setConstant (frequency);
        p.resonance.setConstant (resonance);
        p.gain.setConstant (gain);
        return p;
    }

    void run (BiquadFilter& filter, std::vector<float>& data, std::size_t channel, const BiquadFilterParameters& p)
    {
        for (std::size_t start = 0; start < data.size(); start += 4096)
            filter.process (data.data() + start, std::min<std::size_t> (4096, data.size() - start), channel, p);
    }

    bool hasSubnormal (const std::vector<float>& data)
    {
        for (float x : data)
            if (std::fpclassify (x) == FP_SUBNORMAL)
                return true;
        return false;
    }

    // Filters the same signal in pieces whose lengths come from `lengths`, cycling.
    std::vector<float> runInPieces (BiquadFilter& filter, std::vector<float> data, const std::vector<std::size_t>& lengths,
                                    const BiquadFilterParameters& whole)
    {
        std::size_t start = 0;
        for (std::size_t piece = 0; start < data.size(); ++piece)
        {
            const auto n = std::min (lengths[piece % lengths.size()], data.size() - start);
            auto p = whole;
            for (BlockParameter* slot : { &p.frequency, &p.resonance, &p.gain })
                if (slot->useBuffer)
                    slot->buffer += start;
            filter.process (data.data() + start, n, 0, p);
            start += n;
        }
        return data;
    }
}

TEST (BiquadFilter, SineGainFollowsTheDesignedResponse)
{
    struct Case
    {
        int type;
        float corner;
        float resonance;
        float gain;
        int sections;
    };
    const Case cases[] = {
        { BiquadType::lowPass, 1000.0f, 0.0f, 0.0f, 1 },   { BiquadType::lowPass, 300.0f, 12.0f, 0.0f, 2 },
        { BiquadType::highPass, 2000.0f, -3.0f, 0.0f, 1 }, { BiquadType::bandPass, 800.0f, 6.0f, 0.0f, 1 },
        { BiquadType::notch, 5000.0f, 0.0f, 0.0f, 2 },     { BiquadType::peak, 1500.0f, 3.0f, -9.0f, 1 },
        { BiquadType::lowShelf, 400.0f, 8.0f, 0.0f, 1 },   { BiquadType::highShelf, 6000.0f, -10.0f, 0.0f, 1 },
        { BiquadType::allPass, 2500.0f, 0.0f, 0.0f, 2 },
    };
    const double rate = 48000.0;

    for (const auto& c : cases)
    {
        for (double target = 40.0; target < 20000.0; target *= 1.6)
        {
            // Whole periods in the measured stretch, so the projection below is exact.
            const double frequency = std::round (target / 2.0) * 2.0;
            SCOPED_TRACE (testing::Message() << "type " << c.type << " at " << frequency << " Hz");
            BiquadFilter filter (c.type, c.sections);
            filter.prepare (1, rate);

            // Settle, then project the output on the input's sine and cosine over 0.5 s.
            const std::size_t settle = 24000, measure = 24000;
            std::vector<float> data (settle + measure);
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = (float) std::sin (2.0 * pi * frequency * (double) i / rate);
            run (filter, data, 0, constants (c.corner, c.resonance, c.gain));

            double inPhase = 0.0, quadrature = 0.0;
            for (std::size_t i = settle; i < data.size(); ++i)
            {
                const double phase = 2.0 * pi * frequency * (double) i / rate;
                inPhase += data[i] * std::sin (phase);
                quadrature += data[i] * std::cos (phase);
            }
            const double measured = 2.0 * std::hypot (inPhase, quadrature) / (double) measure;
            const double expected =
                std::pow (analyticMagnitude (c.type, c.corner, c.resonance, c.gain, rate, frequency), c.sections);
            EXPECT_NEAR (measured, expected, 1e-3 * std::max (1.0, expected));
        }
    }
}

TEST (BiquadFilter, OneCallEqualsTheSameSignalInRandomSplits)
{
    const auto input = noise (4096, 3);
    std::vector<float> frequency (4096), resonance (4096);
    for (std::size_t i = 0; i < frequency.size(); ++i)
    {
        frequency[i] = 200.0f + 3000.0f * (float) (i % 700) / 700.0f;
        resonance[i] = -6.0f + 18.0f * (float) (i % 333) / 333.0f;
    }

    struct Case
    {
        const char* name;
        bool perSample;
        std::size_t alignment; // splits land on multiples of this
    };
    // With per-sample settings, coefficients follow chunks counted from each call's start,
    // so only splits on chunk boundaries can reproduce the single call.
    const Case cases[] = { { "constant settings", false, 1 }, { "per-sample settings", true, 64 } };

    std::mt19937 rng (11);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BiquadFilterParameters p = constants (900.0f, 9.0f);
        if (c.perSample)
        {
            p.frequency.setBuffer (frequency.data());
            p.resonance.setBuffer (resonance.data());
        }

        for (int type : { BiquadType::lowPass, BiquadType::bandPass, BiquadType::peak })
        {
            BiquadFilter single (type, 2);
            single.prepare (2, 44100.0);
            auto whole = input;
            single.process (whole.data(), whole.size(), 0, p);

            for (int round = 0; round < 20; ++round)
            {
                std::uniform_int_distribution<std::size_t> pieces (1, 900 / c.alignment);
                std::vector<std::size_t> lengths;
                for (int i = 0; i < 12; ++i)
                    lengths.push_back (pieces (rng) * c.alignment);

                BiquadFilter split (type, 2);
                split.prepare (2, 44100.0);
                // Work on the other channel in between must not disturb channel 0.
                auto other = noise (4096, 5);
                split.process (other.data(), other.size(), 1, constants (5000.0f, 0.0f));

                // A call boundary only changes the order of a few double-precision sums.
                const auto result = runInPieces (split, input, lengths, p);
                for (std::size_t i = 0; i < whole.size(); ++i)
                    ASSERT_NEAR (result[i], whole[i], 1e-6f) << "type " << type << " round " << round << " at " << i;
            }
        }
    }
}

TEST (BiquadFilter, SettingsAreReadAtTheStartOfEachChunk)
{
    const auto input = noise (512, 8);
    std::vector<float> resonance (512), frequency (512);
    for (std::size_t i = 0; i < 512; ++i)
    {
        resonance[i] = 12.0f - 0.04f * (float) i;
        frequency[i] = 500.0f + 10.0f * (float) i;
    }

    // One call through a fresh low-pass.
    auto filtered = [&input] (const BiquadFilterParameters& p, std::uint64_t blockSize)
    {
        BiquadFilter filter;
        filter.prepare (1, 48000.0);
        filter.maxBlockSize = blockSize;
        auto data = input;
        filter.process (data.data(), data.size(), 0, p);
        return data;
    };

    // A constant frequency with a per-sample resonance: the whole call uses its first sample.
    BiquadFilterParameters mixed = constants (1200.0f, 0.0f);
    mixed.resonance.setBuffer (resonance.data());
    EXPECT_EQ (filtered (mixed, 64), filtered (constants (1200.0f, resonance[0]), 64));

    // Both per sample: each chunk of maxBlockSize uses the values at its own first sample.
    for (std::uint64_t blockSize : { 64u, 100u, 512u })
    {
        SCOPED_TRACE (blockSize);
        BiquadFilterParameters perSample;
        perSample.frequency.setBuffer (frequency.data());
        perSample.resonance.setBuffer (resonance.data());

        BiquadFilter reference;
        reference.prepare (1, 48000.0);
        auto expected = input;
        for (std::size_t start = 0; start < expected.size(); start += blockSize)
        {
            const auto n = std::min<std::size_t> (blockSize, expected.size() - start);
            reference.process (expected.data() + start, n, 0, constants (frequency[start], resonance[start]));
        }
        EXPECT_EQ (filtered (perSample, blockSize), expected);
    }
}

TEST (BiquadFilter, RecomputesOnlyWhenAnInputChanges)
{
    BiquadFilter filter (BiquadType::lowPass);
    filter.prepare (1, 44100.0);
    const auto p = constants (800.0f, 0.0f);
    auto data = noise (64, 1);
    filter.process (data.data(), data.size(), 0, p);

    // Overwrite the coefficients in force with a pass-through: unchanged inputs keep them.
    filter.coefficients.b0 = 1.0f;
    filter.coefficients.b1 = filter.coefficients.b2 = filter.coefficients.a1 = filter.coefficients.a2 = 0.0f;
    filter.reset();
    const auto input = noise (64, 2);
    auto passed = input;
    filter.process (passed.data(), passed.size(), 0, p);
    EXPECT_EQ (passed, input);

    // Changing only the type recomputes; so does a new sample rate.
    filter.type = BiquadType::highPass;
    filter.process (passed.data(), passed.size(), 0, p);
    BiquadCoefficients highPass;
    computeBiquadCoefficients (highPass, 800.0f, 0.0f, 0.0f, BiquadType::highPass);
    EXPECT_EQ (filter.coefficients.b0, highPass.b0);
    EXPECT_EQ (filter.coefficients.a1, highPass.a1);

    filter.prepare (1, 96000.0);
    filter.process (passed.data(), passed.size(), 0, p);
    BiquadCoefficients faster;
    faster.sampleRate = 96000.0f;
    computeBiquadCoefficients (faster, 800.0f, 0.0f, 0.0f, BiquadType::highPass);
    EXPECT_EQ (filter.coefficients.a1, faster.a1);
}

TEST (BiquadFilter, ResetAndPrepareClearTheSectionMemory)
{
    const auto input = noise (256, 4);
    for (bool usePrepare : { false, true })
    {
        SCOPED_TRACE (usePrepare ? "prepare" : "reset");
        BiquadFilter filter (BiquadType::lowPass, 2);
        filter.prepare (2, 44100.0);
        auto loud = noise (1000, 9);
        for (std::size_t channel : { 0u, 1u })
            filter.process (loud.data(), loud.size(), channel, constants (300.0f, 12.0f));

        if (usePrepare)
            filter.prepare (2, 44100.0);
        else
            filter.reset();

        BiquadFilter fresh (BiquadType::lowPass, 2);
        fresh.prepare (2, 44100.0);
        for (std::size_t channel : { 0u, 1u })
        {
            auto data = input;
            filter.process (data.data(), data.size(), channel, constants (300.0f, 12.0f));
            auto expected = input;
            fresh.process (expected.data(), expected.size(), channel, constants (300.0f, 12.0f));
            EXPECT_EQ (data, expected);
        }
    }
}

TEST (BiquadFilter, SectionMemoryCarriesAcrossCoefficientChanges)
{
    // A step through a low-pass whose frequency changes mid-signal continues smoothly: no
    // restart from zero memory.
    BiquadFilter filter;
    filter.prepare (1, 44100.0);
    std::vector<float> ones (2000, 1.0f);
    filter.process (ones.data(), ones.size(), 0, constants (500.0f, -3.0f));
    std::vector<float> more (4, 1.0f);
    filter.process (more.data(), more.size(), 0, constants (600.0f, -3.0f));
    EXPECT_NEAR (more[0], 1.0f, 1e-3f);
}

// Under the flush-to-zero the engine's render calls set.
TEST (BiquadFilter, DecayingTailsNeverTurnSubnormal)
{
    const VectorKit::ScopedFlushToZero flushToZero;
    for (int type : { BiquadType::lowPass, BiquadType::highPass, BiquadType::bandPass, BiquadType::notch,
                      BiquadType::peak, BiquadType::lowShelf, BiquadType::highShelf, BiquadType::allPass })
    {
        for (float frequency : { 20.0f, 1000.0f, 15000.0f })
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " at " << frequency);
            BiquadFilter filter (type, 2);
            filter.prepare (1, 48000.0);
            std::vector<float> data (48000 * 8, 0.0f);
            data[0] = 1.0e-3f;
            // A subnormal input is no excuse either.
            data[100] = std::numeric_limits<float>::denorm_min();
            run (filter, data, 0, constants (frequency, 0.0f, 12.0f));
            ASSERT_FALSE (hasSubnormal (data));
            EXPECT_EQ (data.back(), 0.0f);
        }
    }
}

TEST (BiquadFilter, StaysBoundedWithFrequenciesAboveHalfTheRate)
{
    // The delay's low-pass reaches 20 kHz and the reverb's colour 18 kHz at any rate.
    for (double rate : { 22050.0, 32000.0, 44100.0 })
        for (int type : { BiquadType::lowPass, BiquadType::highPass })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " type " << type);
            BiquadFilter filter (type, 1);
            filter.prepare (1, rate);
            auto data = noise ((std::size_t) rate * 2, 6);
            for (float frequency : { 18000.0f, 20000.0f, 40000.0f })
                run (filter, data, 0, constants (frequency, -3.0f));
            for (float x : data)
                ASSERT_TRUE (std::isfinite (x) && std::abs (x) < 10.0f);
        }
}

TEST (BiquadFilter, FiltersRunTogetherGiveWhatEachGivesAlone)
{
    // Filters of several types on signals and settings of their own, with one to three
    // sections, run side by side (in full and filled-up lane groups of each set, and one alone)
    // over calls of awkward lengths. Filter 4 has another number of sections and the last one
    // holds its resonance (so it cuts its calls otherwise): both run alone. Fed jobs filter a
    // source plus an addend into another buffer and read only every chunk's first output; in
    // mixed calls every other filter is fed, so lane groups hold both kinds. With held settings
    // no call is cut into chunks (and a call longer than an engine block adds the addend of a
    // mixed group in a pass first). Even counts of filters cut their calls into chunks of 16, so
    // that the longest call needs more chunks than one lanes call takes.
    constexpr std::size_t length = 700;
    const std::vector<std::size_t> calls { 1, 2, 3, 5, 7, 13, 64, 130, 395 };
    constexpr std::size_t filterCount = 16;
    std::vector<std::vector<float>> frequency (filterCount, std::vector<float> (length)), resonance = frequency;
    for (std::size_t f = 0; f < filterCount; ++f)
        for (std::size_t i = 0; i < length; ++i)
        {
            frequency[f][i] = 200.0f * (float) (f + 1) + 7.0f * (float) i;
            resonance[f][i] = -3.0f + (float) f + 0.01f * (float) i;
        }

    const auto makeFilters = [] (std::size_t count, int sections, std::size_t chunk) {
        std::deque<BiquadFilter> filters; // filters do not move
        for (std::size_t f = 0; f < count; ++f)
        {
            filters.emplace_back ((int) (f % 4), 3);
            filters.back().sections = f != 4 ? sections : sections == 1 ? 2
                                                                        : 1;
            filters.back().prepare (1, 48000.0);
            filters.back().maxBlockSize = chunk;
        }
        return filters;
    };
    const auto parametersAt = [&] (std::size_t f, std::size_t start, bool held) {
        BiquadFilterParameters p;
        if (held)
            p.frequency.setConstant (frequency[f][start]);
        else
            p.frequency.setBuffer (frequency[f].data() + start);
        if (f == filterCount - 1)
            p.resonance.setConstant (resonance[f][start]);
        else
            p.resonance.setBuffer (resonance[f].data() + start);
        p.gain.setConstant (0.0f);
        return p;
    };

    for (auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2, FmLaneKernel::InstructionSet::avx512 })
        for (std::size_t count : { 1u, 2u, 3u, 5u, 7u, 11u, 16u })
            for (int sections : { 1, 2, 3 })
                for (int feeding : { 0, 1, 2 })
                    for (bool held : { false, true })
                    {
                        const auto fed = [feeding] (std::size_t f) { return feeding == 1 || (feeding == 2 && f % 2 == 1); };
                        const std::size_t chunk = count % 2 == 0 ? 16 : 64;
                        if (! FmLaneKernel::isAvailable (set))
                            continue;
                        SCOPED_TRACE (testing::Message() << count << (feeding == 1 ? " fed" : feeding == 2 ? " mixed"
                                                                                                           : "")
                                                         << " filters of " << sections << " sections on " << FmLaneKernel::nameOf (set) << (held ? ", held" : "")
                                                         << ", chunks of " << chunk);
                        const auto lanes = BiquadFilter::lanesFor (set);
                        auto alone = makeFilters (count, sections, chunk);
                        auto together = makeFilters (count, sections, chunk);
                        std::vector<std::vector<float>> expected, actual, source, addend;
                        for (std::size_t f = 0; f < count; ++f)
                        {
                            source.push_back (noise (length, 20 + (unsigned) f));
                            addend.push_back (noise (length, 40 + (unsigned) f));
                            expected.push_back (source.back());
                            actual.push_back (fed (f) ? std::vector<float> (length) : source.back());
                            if (fed (f))
                                for (std::size_t i = 0; i < length; ++i)
                                    expected.back()[i] += addend.back()[i];
                        }

                        // The outputs a fed job's caller reads: the first of every chunk.
                        std::vector<bool> read (length, false);
                        std::size_t start = 0;
                        for (std::size_t call = 0; start < length; ++call)
                        {
                            const auto n = std::min (calls[call % calls.size()], length - start);
                            std::vector<BiquadFilter::Job> jobs;
                            for (std::size_t f = 0; f < count; ++f)
                            {
                                alone[f].process (expected[f].data() + start, n, 0, parametersAt (f, start, held));
                                jobs.push_back ({ &together[f], actual[f].data() + start, parametersAt (f, start, held) });
                                if (fed (f))
                                {
                                    jobs.back().source = source[f].data() + start;
                                    jobs.back().addend = addend[f].data() + start;
                                    jobs.back().keepEvery = chunk;
                                }
                            }
                            BiquadFilter::processTogether (jobs.data(), jobs.size(), n, lanes);
                            for (std::size_t i = start; i < start + n; i += chunk)
                                read[i] = true;
                            start += n;
                        }
                        for (std::size_t f = 0; f < count; ++f)
                            for (std::size_t i = 0; i < length; ++i)
                                if (read[i] || ! fed (f))
                                {
                                    ASSERT_EQ (actual[f][i], expected[f][i]) << "filter " << f << ", sample " << i;
                                }
                    }
}
