/*
 * Tests for the small engine blocks and helpers: the work buffer, the held-fill and
 * held-conversion caches, gain, the dry/wet blends, the peak meter, element-wise arithmetic, table
 * interpolation, sign stepping and note conversion. Each test checks a block against values
 * computed directly in the test, often bit for bit. Vector kernels are checked on every
 * instruction set the CPU reports, against the portable set. Several tests also let the output
 * alias an input.
 */
#include "engine/blocks/BlockOperations.h"
#include "engine/blocks/DryWet.h"
#include "engine/blocks/Gain.h"
#include "engine/blocks/HeldValues.h"
#include "engine/blocks/PeakMeter.h"
#include "engine/blocks/WaveshaperKernels.h"
#include "engine/blocks/WorkBuffer.h"
#include "engine/core/NoteConversion.h"
#include "engine/vector/VectorKit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // Linear sequence start + step * i; ramp (64, 0.3f, 0.01f) runs from 0.3 to about 0.93.
    std::vector<float> ramp (std::size_t n, float start = -1.0f, float step = 0.01f)
    {
        std::vector<float> v (n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = start + step * (float) i;
        return v;
    }
}

TEST (WorkBuffer, HoldsAnEngineBlockOfZeroedAlignedFloats)
{
    WorkBuffer buffer;
    EXPECT_EQ (buffer.size, (std::uint64_t) EngineLimits::maxBlockSize);
    // The data pointer must sit on a 64-byte boundary, checked through its integer address.
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.data) % 64, 0u);
    for (std::size_t i = 0; i < WorkBuffer::capacity; ++i)
        ASSERT_EQ (buffer[i], 0.0f);

    WorkBuffer filled (1.5f);
    EXPECT_EQ (filled[0], 1.5f);
    EXPECT_EQ (filled[WorkBuffer::capacity - 1], 1.5f);
}

// A fill skipped because the buffer holds the value already must leave exactly what a fill
// would have written: longer blocks, other values, either zero, NaN, and writes by others.
TEST (HeldFill, LeavesWhatAFillWouldHaveWritten)
{
    struct Step
    {
        float value;
        std::size_t count;
        // Stands for a write made by other code since the last fill, which the cache cannot see.
        bool writtenByOthers;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Repeats of a value over shorter and then longer counts, a new value, +0 and -0 (equal as
    // floats, different in bits), NaN (never equal to itself), and an outside write.
    const Step steps[] { { 1.0f, 64, false }, { 1.0f, 256, false }, { 1.0f, 32, false }, { 1.0f, 256, false }, { 2.0f, 256, false }, { 0.0f, 128, false }, { -0.0f, 128, false }, { 0.0f, 128, false }, { nan, 64, false }, { nan, 256, false }, { 3.0f, 256, false }, { 3.0f, 256, true } };
    WorkBuffer buffer;
    HeldFill held;
    for (const auto& step : steps)
    {
        if (step.writtenByOthers)
        {
            buffer[7] = 5.0f;
            // The outside write is reported before the next fill, so the fill of 3.0 cannot lean
            // on the record from the step before.
            held.forget();
        }
        held.fill (buffer.get(), step.value, step.count);
        // Bit patterns, not float equality, so -0 must stay -0 and a NaN must match a NaN.
        const auto bits = std::bit_cast<std::uint32_t> (step.value);
        for (std::size_t i = 0; i < step.count; ++i)
            ASSERT_EQ (std::bit_cast<std::uint32_t> (buffer[i]), bits) << step.value << " over " << step.count << " at " << i;
    }
}

// A kept conversion must be the conversion of the input given now, bit for bit: repeated inputs,
// either zero, NaN, and a conversion whose other inputs changed (forgotten).
TEST (HeldConversion, GivesTheConversionOfTheInputGivenNow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float scale = 2.0f;
    // The result depends on the sign bit (0 gives 2, -0 gives -2) and on the captured scale, which
    // the cache cannot see.
    const auto convert = [&scale] (float x) { return std::copysign (scale, x) + x; };
    HeldConversion held;
    for (const float input : { 1.0f, 1.0f, 3.0f, 0.0f, -0.0f, -0.0f, 0.0f, nan, nan, 3.0f })
        EXPECT_EQ (std::bit_cast<std::uint32_t> (held.of (input, convert)), std::bit_cast<std::uint32_t> (convert (input))) << input;

    scale = 5.0f;
    held.forget();
    // After the scale changes and forget is called, 3 must give 5 + 3 = 8, not the 5 kept from the
    // scale of 2.
    EXPECT_EQ (held.of (3.0f, convert), 8.0f);
}

TEST (Gain, ConstantAndPerSampleDecibels)
{
    struct Case
    {
        float decibels;
        float factor;
    };
    // Factor is 10^(dB / 20): -6 dB gives 0.50118723 and -120 dB gives 1e-6.
    const Case cases[] = { { 0.0f, 1.0f }, { -6.0f, 0.50118723f }, { 6.0f, 1.9952623f }, { -120.0f, 1.0e-6f },
                           { 20.0f, 10.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decibels);
        const auto input = ramp (250);

        Gain constantGain;
        GainParameters constant;
        constant.gain.setConstant (c.decibels);
        auto data = input;
        constantGain.process (data.data(), data.size(), constant);
        for (std::size_t i = 0; i < data.size(); ++i)
            ASSERT_NEAR (data[i], input[i] * c.factor, 2e-6f * std::abs (input[i] * c.factor) + 1e-12f);

        Gain bufferedGain;
        GainParameters buffered;
        // A per-sample buffer holding the same decibels must agree with the constant path within a
        // looser 1e-5.
        const std::vector<float> decibels (input.size(), c.decibels);
        buffered.gain.setBuffer (decibels.data());
        auto perSample = input;
        bufferedGain.process (perSample.data(), perSample.size(), buffered);
        for (std::size_t i = 0; i < data.size(); ++i)
            ASSERT_NEAR (perSample[i], data[i], 1e-5f * std::abs (data[i]) + 1e-12f);
    }

    // 0 dB leaves the data exactly as it was.
    Gain unity;
    GainParameters zero;
    zero.gain.setConstant (0.0f);
    const auto input = ramp (64);
    auto data = input;
    unity.process (data.data(), data.size(), zero);
    EXPECT_EQ (data, input);
}

TEST (Gain, PerSampleBufferFollowsEverySample)
{
    Gain gain;
    // ±6.0206 dB are factors of 2 and 0.5; -20 dB is 0.1.
    std::vector<float> decibels { 0.0f, -6.0206f, -20.0f, 6.0206f };
    std::vector<float> data (4, 1.0f);
    GainParameters parameters;
    parameters.gain.setBuffer (decibels.data());
    gain.process (data.data(), data.size(), parameters);
    EXPECT_NEAR (data[0], 1.0f, 1e-6f);
    EXPECT_NEAR (data[1], 0.5f, 1e-5f);
    EXPECT_NEAR (data[2], 0.1f, 1e-6f);
    EXPECT_NEAR (data[3], 2.0f, 1e-5f);
}

TEST (DryWet, MixLaws)
{
    struct Case
    {
        bool fullLevelAtCentre;
        bool curvedGains;
        float mix;
        float dryGain;
        float wetGain;
    };
    // With fullLevelAtCentre each side stays at 1 up to the centre and then falls linearly (mix 25
    // gives wet 0.5); without it dry is 1 - m and wet is m. Mixes outside 0 to 100 act as the
    // nearest end. Curved gains bend 0.5 down to 0.35355339 in the centred law, but leave 0.75 /
    // 0.25 unchanged in the other law.
    const Case cases[] = {
        { true, false, 50.0f, 1.0f, 1.0f },   { true, false, 0.0f, 1.0f, 0.0f },   { true, false, 100.0f, 0.0f, 1.0f },
        { true, false, -30.0f, 1.0f, 0.0f },  { true, false, 250.0f, 0.0f, 1.0f }, { true, false, 25.0f, 1.0f, 0.5f },
        { true, false, 75.0f, 0.5f, 1.0f },   { true, true, 25.0f, 1.0f, 0.35355339f },
        { true, true, 75.0f, 0.35355339f, 1.0f }, { true, true, 50.0f, 1.0f, 1.0f },
        { false, false, 25.0f, 0.75f, 0.25f }, { false, false, 0.0f, 1.0f, 0.0f }, { false, false, 100.0f, 0.0f, 1.0f },
        { false, false, 140.0f, 0.0f, 1.0f }, { false, true, 25.0f, 0.75f, 0.25f },
    };

    const auto dry = ramp (64, 0.3f, 0.01f);
    const auto wet = ramp (64, -0.7f, 0.02f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "centre " << c.fullLevelAtCentre << " curved " << c.curvedGains << " mix "
                                         << c.mix);
        KeltroDSP::DryWet mixer;
        mixer.fullLevelAtCentre = c.fullLevelAtCentre;
        mixer.curvedGains = c.curvedGains;
        const std::vector<float> mix (dry.size(), c.mix);

        std::vector<float> out (dry.size());
        // Reference run into a separate buffer, with the mix read per sample from a buffer.
        mixer.process (dry.data(), wet.data(), out.data(), out.size(), mix.data());

        // The output may be either input buffer.
        auto inDry = dry;
        mixer.process (inDry.data(), wet.data(), inDry.data(), inDry.size(), mix.data());
        auto inWet = wet;
        mixer.process (dry.data(), inWet.data(), inWet.data(), inWet.size(), mix.data());

        // A wet level is the wet signal scaled before the blend, in place too.
        constexpr float level = 0.7f;
        std::vector<float> scaledWet (wet.size()), fromScaled (dry.size());
        for (std::size_t i = 0; i < wet.size(); ++i)
            scaledWet[i] = wet[i] * level;
        mixer.process (dry.data(), scaledWet.data(), fromScaled.data(), fromScaled.size(), mix.data());
        auto levelledInWet = wet;
        // The trailing level scales the wet signal; the result must match pre-scaled wet bit for
        // bit, even when written over the wet input.
        mixer.process (dry.data(), levelledInWet.data(), levelledInWet.data(), levelledInWet.size(), mix.data(), level);

        for (std::size_t i = 0; i < out.size(); ++i)
        {
            // Gains from the case table applied directly; within 1e-6 of the blend.
            const float expected = dry[i] * c.dryGain + wet[i] * c.wetGain;
            ASSERT_NEAR (out[i], expected, 1e-6f);
            ASSERT_EQ (inDry[i], out[i]);
            ASSERT_EQ (inWet[i], out[i]);
            ASSERT_EQ (levelledInWet[i], fromScaled[i]);
        }
    }
}

// The blend at held gains gives the same bits on every set this CPU runs: counts that leave the
// wide loops a tail, a wet level and none, the output over either input.
TEST (DryWet, HeldBlendGivesTheSameSamplesOnEverySet)
{
    if (! FmLaneKernel::isAvailable (FmLaneKernel::InstructionSet::avx2))
        GTEST_SKIP() << "this CPU runs only the baseline blend";
    // The portable held blender is the baseline; every wider set must give its exact bits.
    const auto baseline = KeltroDSP::DryWet::heldBlenderFor (FmLaneKernel::InstructionSet::portable);
    const auto dry = ramp (67, 0.31f, -0.0137f);
    const auto wet = ramp (67, -0.93f, 0.0291f);

    enum class Out
    {
        separate,
        overDry,
        overWet
    };
    for (const auto set : { FmLaneKernel::InstructionSet::avx2, FmLaneKernel::InstructionSet::avx512 })
    {
        if (! FmLaneKernel::isAvailable (set))
            continue;
        const KeltroDSP::DryWet::HeldBlender blenders[] { baseline, KeltroDSP::DryWet::heldBlenderFor (set) };
        // Different function pointers show that the set's own kernel is under test and not the
        // baseline again.
        ASSERT_NE (blenders[0], blenders[1]);
        for (const std::size_t count : { 1u, 7u, 9u, 16u, 31u, 67u })
            for (const float level : { 1.0f, 0.58f })
                for (const auto target : { Out::separate, Out::overDry, Out::overWet })
                {
                    SCOPED_TRACE (testing::Message() << FmLaneKernel::nameOf (set) << ", count " << count << " level " << level
                                                     << " output " << (int) target);
                    std::vector<float> results[2];
                    for (std::size_t b = 0; b < 2; ++b)
                    {
                        auto d = dry, w = wet;
                        // Pre-filled with 7 so that samples past count are compared too, and a
                        // kernel writing past the end would differ.
                        std::vector<float> separate (dry.size(), 7.0f);
                        float* out = target == Out::overDry ? d.data() : target == Out::overWet ? w.data()
                                                                                                : separate.data();
                        blenders[b](d.data(), w.data(), out, count, 0.83f, 0.41f, level);
                        // The whole buffer is copied, not just count samples.
                        results[b].assign (out, out + dry.size());
                    }
                    ASSERT_EQ (results[0], results[1]);
                    // The first sample against the formula written out: dry * 0.83 plus wet
                    // (scaled by level unless it is 1) times 0.41.
                    EXPECT_EQ (results[0][0], dry[0] * 0.83f + (level == 1.0f ? wet[0] : wet[0] * level) * 0.41f);
                }
    }
}

TEST (DryWet, FollowsAPerSampleMix)
{
    KeltroDSP::DryWet mixer;
    // Linear law: with dry 1 and wet -1, mix 0, 50 and 100 give 1, 0 and -1.
    mixer.fullLevelAtCentre = false;
    const std::vector<float> dry (3, 1.0f);
    const std::vector<float> wet (3, -1.0f);
    const std::vector<float> mix { 0.0f, 50.0f, 100.0f };
    std::vector<float> out (3);
    mixer.process (dry.data(), wet.data(), out.data(), out.size(), mix.data());
    EXPECT_FLOAT_EQ (out[0], 1.0f);
    EXPECT_FLOAT_EQ (out[1], 0.0f);
    EXPECT_FLOAT_EQ (out[2], -1.0f);
}

TEST (DryWet, SaturatedBlendIsTanhThenTheCentredBlendBitForBit)
{
    // Wet values across tanh's two ranges; mixes across the gain corners, held, per sample and
    // in a buffer flagged as holding. Calls with ragged ends check that a sample's result does
    // not depend on where it sits; every instruction set the CPU runs gives the same bits.
    using Set = FmLaneKernel::InstructionSet;
    const auto wet = ramp (67, -3.1f, 0.093f);
    const auto dry = ramp (67, 0.4f, -0.013f);
    auto perSample = ramp (67, -20.0f, 2.1f);
    // A NaN inside the moving mix must come out the same through every path.
    perSample[5] = std::numeric_limits<float>::quiet_NaN();

    KeltroDSP::DryWet reference;
    reference.curvedGains = false;
    enum class Mix
    {
        held,
        moving,
        flaggedBuffer,
        heldButForOneNaN // not flagged: the blend has to find the NaN itself
    };

    for (const auto set : { Set::portable, Set::avx2, Set::avx512 })
    {
        // A set whose kernels report a different set is skipped, so each pass tests only the
        // kernels of the set named.
        const auto kernels = WaveshaperKernels::upTo (set);
        if (kernels.set != set)
            continue;
        const auto blendSaturated = kernels.blendSaturated; // KeltroDSP::blendSaturated on the portable set

        for (const std::size_t count : { 0u, 1u, 3u, 4u, 9u, 17u, 64u, 67u })
            for (const float held : { -1.0f, 0.0f, 30.0f, 50.0f, 85.0f, 100.0f, 130.0f, std::nanf ("") })
                for (const auto kind : { Mix::held, Mix::moving, Mix::flaggedBuffer, Mix::heldButForOneNaN })
                {
                    SCOPED_TRACE (testing::Message() << "count " << count << " held " << held << " mix " << (int) kind << " on "
                                                     << FmLaneKernel::nameOf (set));
                    // The moving kind reads the ramp running from -20 past 100; every other kind
                    // reads a buffer filled with the held value.
                    std::vector<float> mixBuffer = kind == Mix::moving ? perSample : std::vector<float> (67, held);
                    if (kind == Mix::heldButForOneNaN)
                        mixBuffer[8] = std::numeric_limits<float>::quiet_NaN();
                    BlockParameter mix;
                    if (kind == Mix::held)
                        mix.setConstant (held);
                    else
                        mix.setBuffer (mixBuffer.data(), kind == Mix::flaggedBuffer);

                    std::vector<float> expected (count + 1, 7.0f), saturated (count);
                    // Reference path: tanh of the wet signal first, then the plain blend with the
                    // same mix buffer.
                    VectorKit::tanh (saturated.data(), wet.data(), (int) count);
                    reference.process (dry.data(), saturated.data(), expected.data(), count, mixBuffer.data());

                    std::vector<float> out (count + 1, 7.0f);
                    blendSaturated (dry.data(), wet.data(), out.data(), count, mix);
                    auto inDry = dry;
                    blendSaturated (inDry.data(), wet.data(), inDry.data(), count, mix);
                    auto inWet = wet;
                    blendSaturated (dry.data(), inWet.data(), inWet.data(), count, mix);

                    for (std::size_t i = 0; i < count; ++i)
                    {
                        // memcmp, so NaN outputs and signed zeros must match bit for bit.
                        ASSERT_EQ (std::memcmp (&out[i], &expected[i], sizeof (float)), 0) << i << ": " << out[i] << " vs " << expected[i];
                        ASSERT_EQ (std::memcmp (&inDry[i], &expected[i], sizeof (float)), 0) << i;
                        ASSERT_EQ (std::memcmp (&inWet[i], &expected[i], sizeof (float)), 0) << i;
                    }
                    EXPECT_EQ (out[count], 7.0f); // nothing written past the end
                }
    }
}

TEST (PeakMeter, LevelsOfConstantBlocks)
{
    struct Case
    {
        float sample;
        bool offsetAndFloor;
        float level;
    };
    // With the offset the level is 20 log10(peak) + 100, floored at 0: 0.5 gives 93.9794, 0.001
    // gives 40 and 1e-7 gives -40, floored to 0. Without it, silence reads -120.
    const Case cases[] = { { 1.0f, true, 100.0f },    { 0.5f, true, 93.9794f },   { -0.5f, true, 93.9794f },
                           { 0.0f, true, 0.0f },      { 0.0f, false, -120.0f },   { 1.0f, false, 0.0f },
                           { 1.0e-7f, true, 0.0f },   { 0.001f, true, 40.0f },    { 4.0f, true, 112.0412f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sample << " offset " << c.offsetAndFloor);
        PeakMeter meter;
        meter.offsetAndFloor = c.offsetAndFloor;
        const std::vector<float> input (512, c.sample);
        auto data = input;
        // Metering channel 1 leaves channel 0 at zero and leaves the samples untouched.
        meter.process (data.data(), data.size(), 1, {});
        EXPECT_NEAR (meter.levels[1], c.level, 1e-3f);
        EXPECT_EQ (meter.levels[0], 0.0f);
        EXPECT_EQ (data, input);
    }
}

TEST (PeakMeter, KeepsTheLastWindowAcrossCallsAndChannels)
{
    // A peak early in a 3000-sample call has left the 1024-sample window by its end; the
    // same signal in calls of 1024 + 1024 + 952 gives the same level.
    std::vector<float> signal (3000, 0.25f);
    // The last 1024 samples (1976 to 2999) hold the -0.5 at 2500 but not the 1.0 at 100, so the
    // level is 93.9794.
    signal[100] = 1.0f;
    signal[2500] = -0.5f;

    PeakMeter whole;
    auto copy = signal;
    whole.process (copy.data(), copy.size(), 0, {});
    EXPECT_NEAR (whole.levels[0], 93.9794f, 1e-3f);

    PeakMeter split;
    std::size_t start = 0;
    for (std::size_t n : { 1024u, 1024u, 952u })
    {
        split.process (signal.data() + start, n, 0, {});
        start += n;
    }
    EXPECT_EQ (split.levels[0], whole.levels[0]);

    // The peak stays in view for exactly windowLength samples after it.
    PeakMeter meter;
    std::vector<float> impulse (1, 1.0f);
    std::vector<float> quiet (1, 0.0f);
    meter.process (impulse.data(), 1, 0, {});
    // The impulse plus 1023 quiet samples make exactly 1024 in view; the next sample pushes the
    // impulse out.
    for (int i = 0; i < 1023; ++i)
        meter.process (quiet.data(), 1, 0, {});
    EXPECT_FLOAT_EQ (meter.levels[0], 100.0f);
    meter.process (quiet.data(), 1, 0, {});
    EXPECT_FLOAT_EQ (meter.levels[0], 0.0f);

    // Channels keep separate histories.
    meter.process (impulse.data(), 1, 1, {});
    EXPECT_FLOAT_EQ (meter.levels[1], 100.0f);
    EXPECT_FLOAT_EQ (meter.levels[0], 0.0f);
}

TEST (PeakMeter, ReadsThePeakOfTheLastWindowWhateverTheCallSizes)
{
    // Calls of every size, crossing the window's segments and its end, against the peak of the
    // last windowLength samples taken straight from the signal.
    std::vector<float> signal (9000);
    // A fixed pattern of values from -0.5 to 0.5, with spikes placed at and around 2048 and
    // elsewhere.
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.01f * (float) ((i * 7919) % 101) - 0.5f;
    for (const std::size_t spike : { 30u, 1100u, 2047u, 2048u, 4000u, 6100u })
        signal[spike] = spike % 2 == 0 ? 3.0f : -2.0f;

    PeakMeter meter;
    std::size_t start = 0;
    for (std::size_t call = 0; start < signal.size(); ++call)
    {
        constexpr std::size_t sizes[] = { 1, 37, 256, 64, 1500, 5, 63, 1024, 2 };
        const std::size_t n = std::min (sizes[call % std::size (sizes)], signal.size() - start);
        meter.process (signal.data() + start, n, 1, {});
        start += n;

        // Reference window: the last windowLength samples, or all samples while fewer have
        // arrived.
        const std::size_t from = start > PeakMeter::windowLength ? start - PeakMeter::windowLength : 0;
        float peak = 0.0f;
        for (std::size_t i = from; i < start; ++i)
            peak = std::max (peak, std::fabs (signal[i]));
        // Same level formula as the case table, with the peak floored at 1e-6; equality must be
        // exact.
        ASSERT_EQ (meter.levels[1], std::max (20.0f * std::log10 (std::max (peak, 0.000001f)) + 100.0f, 0.0f))
            << "after " << start << " samples";
    }
}

TEST (PeakMeter, ScalingWhileMeteringGivesWhatScalingThenMeteringGives)
{
    // The same signal, faults included, in calls of every size: the one pass, on every
    // instruction set this CPU runs, against VectorKit::scaleKeepingFinite followed by process,
    // sample for sample, fault for fault and level for level.
    std::vector<float> signal (6000);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.013f * (float) ((i * 7919) % 97) - 0.6f;
    signal[40] = std::numeric_limits<float>::quiet_NaN();
    signal[1300] = std::numeric_limits<float>::infinity();
    // Finite as input, but larger than the largest float once multiplied by 1.5.
    signal[2049] = 3.0e38f; // overflows once scaled
    signal[4500] = -2.5f;

    constexpr float first = 1.5f, second = 2.5f;
    using Set = FmLaneKernel::InstructionSet;
    for (const Set set : { Set::portable, Set::avx2, Set::avx512 })
    {
        std::vector<float> twoPasses = signal, onePass = signal;
        PeakMeter separate, together;
        // chooseSet reports the set it actually took; sets the CPU does not run are skipped.
        if (together.chooseSet (set) != set)
            continue;
        SCOPED_TRACE (FmLaneKernel::nameOf (set));
        std::size_t start = 0;
        for (std::size_t call = 0; start < signal.size(); ++call)
        {
            constexpr std::size_t sizes[] = { 256, 1, 37, 64, 1500, 5, 63, 1024, 2, 256 };
            const std::size_t n = std::min (sizes[call % std::size (sizes)], signal.size() - start);
            // The two-pass reference: scale in place, report any fault, then meter the scaled
            // samples.
            const bool faultSeparate = VectorKit::scaleKeepingFinite (twoPasses.data() + start, first, second, (int) n);
            separate.process (twoPasses.data() + start, n, 0, {});
            const bool faultTogether = together.scaleAndProcess (onePass.data() + start, n, 0, first, second);
            for (std::size_t i = start; i < start + n; ++i)
                ASSERT_EQ (std::bit_cast<std::uint32_t> (onePass[i]), std::bit_cast<std::uint32_t> (twoPasses[i])) << "sample " << i;
            start += n;
            ASSERT_EQ (faultTogether, faultSeparate) << "after " << start << " samples";
            // The levels must agree exactly after every call, not only at the end.
            ASSERT_EQ (together.levels[0], separate.levels[0]) << "after " << start << " samples";
        }
    }
}

TEST (BlockOperations, ArithmeticAllowsOutputToAliasAnyInput)
{
    const auto a = ramp (37, -2.0f, 0.1f);
    const auto b = ramp (37, 1.0f, -0.05f);
    const auto c = ramp (37, 0.5f, 0.03f);

    using Operation = void (*) (const float*, const float*, const float*, float*, std::size_t);
    struct Case
    {
        const char* name;
        Operation operation;
        float (*reference) (float, float, float);
    };
    const Case cases[] = {
        { "multiplyAdd", multiplyAdd, [] (float x, float y, float z) { return x * y + z; } },
        { "addMultiply", addMultiply, [] (float x, float y, float z) { return (x + y) * z; } },
        { "scaleAdd",
          [] (const float* x, const float*, const float* z, float* out, std::size_t n) { scaleAdd (x, -1.75f, z, out, n); },
          [] (float x, float, float z) { return x * -1.75f + z; } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        std::vector<float> out (a.size());
        // ASSERT_FLOAT_EQ allows a few units in the last place, so a fused multiply-add may differ
        // from the reference's separate roundings.
        test.operation (a.data(), b.data(), c.data(), out.data(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_FLOAT_EQ (out[i], test.reference (a[i], b[i], c[i]));

        for (int alias = 0; alias < 3; ++alias)
        {
            auto aa = a, bb = b, cc = c;
            // Each input in turn is also the output; the result must equal the unaliased run bit
            // for bit.
            float* target = alias == 0 ? aa.data() : alias == 1 ? bb.data() : cc.data();
            test.operation (aa.data(), bb.data(), cc.data(), target, a.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ (target[i], out[i]) << "alias " << alias;
        }
    }
}

TEST (BlockOperations, InterpolateTable)
{
    const std::vector<float> table { 2.0f, 4.0f, 8.0f, -8.0f };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float position;
        float expected;
    };
    // Positions are clamped to 0 through 3; NaN gives the last entry. 1.25 gives 4 + 0.25 * 4 = 5,
    // and 2.999 gives 8 - 0.999 * 16 = -7.984.
    const Case cases[] = { { -0.5f, 2.0f }, { -1.0e9f, 2.0f }, { 0.0f, 2.0f },   { 0.5f, 3.0f },
                           { 1.25f, 5.0f }, { 2.5f, 0.0f },    { 2.999f, -7.984f }, { 3.0f, -8.0f },
                           { 3.5f, -8.0f }, { 1.0e9f, -8.0f }, { nan, -8.0f } };

    std::vector<float> positions, out (std::size (cases));
    for (const auto& c : cases)
        positions.push_back (c.position);

    interpolateTable (positions.data(), table.data(), table.size(), out.data(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR (out[i], cases[i].expected, 1e-4f) << "position " << cases[i].position;

    // In place over the positions.
    interpolateTable (positions.data(), table.data(), table.size(), positions.data(), positions.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (positions[i], out[i]);

    // 0.75 x table[1] + 0.25 x table[2], exactly as the mixed-precision sum gives it.
    const std::vector<float> odd { 0.1f, 0.3f, 0.7f };
    const float p = 1.25f;
    float value = 0.0f;
    interpolateTable (&p, odd.data(), odd.size(), &value, 1);
    EXPECT_EQ (value, (float) ((double) odd[1] * 0.75 + (double) (0.25f * odd[2])));
}

TEST (BlockOperations, SignStep)
{
    const float smallestNormal = std::numeric_limits<float>::min();
    const std::vector<float> in { -0.2f, 0.2f, 0.0f, smallestNormal / 2.0f, smallestNormal * 2.0f, -1.0e-30f, 5.0f };
    std::vector<float> out (in.size());
    signStep (in.data(), 0.0f, 1.0f, out.data(), in.size());
    // Inputs above the level give +1 and those below give -1, including -1e-30. An input equal to
    // the level passes through, and so does the subnormal smallestNormal / 2.
    const std::vector<float> expected { -1.0f, 1.0f, 0.0f, smallestNormal / 2.0f, 1.0f, -1.0f, 1.0f };
    EXPECT_EQ (out, expected);

    // Another level and value, in place.
    std::vector<float> data { 0.4f, 0.5f, 0.6f };
    signStep (data.data(), 0.5f, 3.0f, data.data(), data.size());
    // Level 0.5 and value 3: 0.4 gives -3, 0.5 passes through and 0.6 gives 3.
    EXPECT_EQ (data, (std::vector<float> { -3.0f, 0.5f, 3.0f }));
}

TEST (NoteConversion, KnownPointsLimitsAndRoundTrip)
{
    // Note 69 is 440 Hz at twelve notes per octave, so 81 is 880 Hz and note 0 is about 8.1758 Hz.
    EXPECT_NEAR (noteToFrequency (69.0f), 440.0f, 440.0f * 2e-6f);
    EXPECT_NEAR (noteToFrequency (0.0f), 8.175799f, 1e-5f);
    EXPECT_NEAR (noteToFrequency (81.0f), 880.0f, 880.0f * 2e-6f);
    // Notes at or below -1500 give 0 Hz; huge notes give the same result as 1499.
    EXPECT_EQ (noteToFrequency (-1500.0f), 0.0f);
    EXPECT_EQ (noteToFrequency (-2000.0f), 0.0f);
    EXPECT_EQ (noteToFrequency (1e9f), noteToFrequency (1499.0f));
    // Zero and negative frequencies map to the floor note of -1500.
    EXPECT_EQ (frequencyToNote (0.0f), -1500.0f);
    EXPECT_EQ (frequencyToNote (-5.0f), -1500.0f);
    EXPECT_NEAR (frequencyToNote (440.0f), 69.0f, 1e-4f);

    // Steps of 0.37 cover fractional notes from -60 to 140; each round trip must come back within
    // 2e-4.
    for (float note = -60.0f; note <= 140.0f; note += 0.37f)
        ASSERT_NEAR (frequencyToNote (noteToFrequency (note)), note, 2e-4f) << note;
}
