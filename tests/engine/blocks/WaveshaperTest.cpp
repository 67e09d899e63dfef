/*
 * Tests the waveshaper's curves and the drive stage built on it. Curve values are checked at
 * chosen inputs, both with constant settings and with per-sample buffers, with and without the
 * ripple switch. Further tests require identical bits for a sample wherever it sits in a call and
 * for every instruction set the CPU accepts. The drive-stage tests cover DC settling, bypass, the
 * blend gains, the drive gain, held against moving drive, and finite output at extreme drive.
 * Small helpers build the settings, run one value through a fresh shaper, make sines and feed
 * signals through a stage in engine blocks.
 */
#include "engine/blocks/DriveStage.h"
#include "engine/blocks/Waveshaper.h"

#include "tests/support/EngineBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    using A = Waveshaper::Algorithm;

    // The same settings once as constants and once as per-sample buffers.
    struct Settings
    {
        // Defaults for any field a case leaves out. Depth only matters when the ripple switch is
        // on.
        float strength = 0.2f;
        float depth = 0.0f;
        float period = 0.1f;
        float offset = 0.0f;
    };

    struct SlotBuffers
    {
        // Every buffer is WorkBuffer::capacity long and holds the same value in each sample, so
        // the per-sample path sees exactly the constants.
        explicit SlotBuffers (const Settings& s)
            : strength (WorkBuffer::capacity, s.strength), depth (WorkBuffer::capacity, s.depth),
              period (WorkBuffer::capacity, s.period), offset (WorkBuffer::capacity, s.offset)
        {
        }

        // In the per-sample case the returned slots point into this object's vectors, so the
        // object must outlive every use of those slots.
        WaveshaperParameters parameters (bool perSample, const Settings& s) const
        {
            WaveshaperParameters p;
            if (perSample)
            {
                p.strength.setBuffer (strength.data());
                p.depth.setBuffer (depth.data());
                p.period.setBuffer (period.data());
                p.offset.setBuffer (offset.data());
            }
            else
            {
                p.strength.setConstant (s.strength);
                p.depth.setConstant (s.depth);
                p.period.setConstant (s.period);
                p.offset.setConstant (s.offset);
            }
            return p;
        }

        std::vector<float> strength, depth, period, offset;
    };

    // A fresh shaper for each call, so no filter or ripple state carries from one case to the
    // next. The result is the last of eight identical samples.
    float shapeOne (int algorithm, float x, const Settings& settings, bool perSample, bool ripple = false)
    {
        Waveshaper shaper;
        shaper.prepare (1, 48000.0);
        shaper.setAlgorithm (algorithm);
        shaper.rippleEnabled = ripple;
        const SlotBuffers buffers (settings);
        std::vector<float> data (8, x);
        shaper.process (data.data(), data.size(), 0, buffers.parameters (perSample, settings));
        return data.back();
    }

    // Starts at phase zero, so sample 0 is always 0.
    std::vector<float> sine (std::size_t n, float amplitude, double hz, double rate)
    {
        std::vector<float> out (n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = amplitude * (float) std::sin (2.0 * M_PI * hz * (double) i / rate);
        return out;
    }

    // Every slot is a constant; without a shaper argument the Settings defaults apply.
    DriveStageParameters stageSettings (float driveDb, float blendPercent, const Settings& shaper = {})
    {
        DriveStageParameters p;
        p.drive.setConstant (driveDb);
        p.blend.setConstant (blendPercent);
        p.shaper.strength.setConstant (shaper.strength);
        p.shaper.depth.setConstant (shaper.depth);
        p.shaper.period.setConstant (shaper.period);
        p.shaper.offset.setConstant (shaper.offset);
        return p;
    }

    // A signal of any length through the stage in engine blocks; per-sample settings hold one
    // block's values, the same for every block.
    void processStage (DriveStage& stage, std::vector<float>& voice, const DriveStageParameters& settings)
    {
        // The same settings object goes to every block unchanged, so a buffer slot is read from
        // its start in each block.
        forEachEngineBlock (voice.size(), [&] (std::size_t start, std::size_t count) { stage.process (voice.data() + start, count, settings); });
    }

    struct StageFixture : testing::Test
    {
        // A fresh stage per test, prepared at 44100 Hz and switched on; tests that need it off set
        // enabled themselves.
        StageFixture()
        {
            stage.prepare (44100.0);
            stage.enabled = true;
        }

        DriveStage stage;
    };
}

TEST (Waveshaper, TransferFunctionsAtChosenInputs)
{
    // Designated initializers set only the named fields, e.g. { .offset = 50.0f } keeps strength
    // 0.2, depth 0 and period 0.1.
    struct Case { int algorithm; float x; Settings settings; float expected; };
    const Case cases[] = {
        { A::hardClip, 2.0f, {}, 1.0f },
        { A::hardClip, -3.0f, {}, -1.0f },
        { A::hardClip, 0.3f, {}, 0.3f },
        { A::hardClip, 0.3f, { .offset = 50.0f }, 0.8f },
        { A::softClip, 1.0f, {}, 1.0f },
        { A::softClip, 0.5f, {}, 0.6875f },
        { A::softClip, -0.5f, {}, -0.6875f },
        { A::softClip, -2.0f, {}, -1.0f },
        { A::hyperbolicTangent, 1.0f, { .strength = 0.2f }, 1.0f },
        { A::hyperbolicTangent, 0.5f, { .strength = 0.2f }, 0.8597926f },
        { A::hyperbolicTangent, -2.0f, { .strength = 0.2f }, -1.0134753f },   // not limited
        { A::hyperbolicTangent, 0.1f, { .strength = 1.0f }, 0.7818064f },
        { A::exponential, 1.0f, { .strength = 0.2f }, 0.9179150f },
        { A::exponential, -0.4f, { .strength = 0.2f }, -0.6321206f },
        { A::exponential, 2.0f, { .strength = 0.0f }, 0.6321206f },
        { A::exponential, 0.0f, { .strength = 0.7f }, 0.0f },
        { A::sinoidFold, 0.5f, {}, 0.7071068f },
        { A::sinoidFold, 3.0f, {}, -1.0f },
        { A::polynomial2, 0.0f, {}, -1.0f },
        { A::polynomial2, 0.0f, { .offset = 50.0f }, -0.5f },
        { A::polynomial2, 1.5f, {}, 1.0f },
        { A::polynomial3, 0.25f, {}, -0.6875f },
        { A::polynomial3, 0.5f, {}, -1.0f },
        { A::polynomial3, -2.0f, {}, -1.0f },
        { A::polynomial4, 0.0f, {}, 1.0f },
        { A::polynomial4, 0.9f, {}, -0.2312f },
        { A::polynomial4, 0.5f, { .offset = -100.0f }, -0.5f },
        { A::polynomial5, 0.3f, {}, 0.99888f },
        { A::polynomial5, 0.5f, {}, 0.5f },
        { A::polynomial5, -3.0f, {}, -1.0f },
    };

    for (const auto& c : cases)
    {
        // Each case must match in both slot forms, so a constant slot and a buffer of that
        // constant may not differ by more than 2e-6.
        for (bool perSample : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "algorithm " << c.algorithm << " x " << c.x << (perSample ? " per sample" : " constant"));
            EXPECT_NEAR (shapeOne (c.algorithm, c.x, c.settings, perSample), c.expected, 2e-6f);
        }
    }

    // Normalised so that 1 maps to exactly 1.
    EXPECT_EQ (shapeOne (A::hyperbolicTangent, 1.0f, { .strength = 0.2f }, false), 1.0f);
}

TEST (Waveshaper, RippleFoldsTheShapedValueAndNeverFollowsTheHardClip)
{
    struct Case { int algorithm; float x; Settings settings; float expected; };
    const Case cases[] = {
        // s = sin(pi / 4); s + 0.3 * sin(5 pi * s * (5 * 0.2 + 0.1))
        { A::sinoidFold, 0.5f, { .depth = 1.0f, .period = 0.2f }, 0.6046764f },
        { A::polynomial4, 0.5f, { .depth = 0.5f, .period = 0.6f }, -0.3939339f },
        { A::polynomial4, 0.5f, { .depth = 0.0f, .period = 0.6f }, -0.5f },
        { A::hardClip, 0.5f, { .depth = 1.0f, .period = 0.2f }, 0.5f },
    };

    for (const auto& c : cases)
    {
        for (bool perSample : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "algorithm " << c.algorithm << (perSample ? " per sample" : " constant slots"));
            EXPECT_NEAR (shapeOne (c.algorithm, c.x, c.settings, perSample, true), c.expected, 2e-5f);
            // Without the ripple switch the depth does nothing.
            Settings flat = c.settings;
            flat.depth = 0.0f;
            // Ripple off: the full settings and the same settings with depth 0 must give identical
            // floats.
            EXPECT_EQ (shapeOne (c.algorithm, c.x, c.settings, perSample, false), shapeOne (c.algorithm, c.x, flat, perSample, false));
        }
    }
}

TEST (Waveshaper, ASampleShapesAlikeWhereverItSitsInTheCall)
{
    // Settings that move every sample: a sample in a whole call (batches and a ragged end) and
    // the same sample alone must read the same slot values and give the same bits.
    constexpr std::size_t n = 37;
    // 37 samples so that a whole call ends in a partial batch.
    std::vector<float> signal (n), strength (n), depth (n), period (n), offset (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto f = (float) i / (float) n;
        signal[i] = 1.6f * std::sin (7.0f * f) - 0.3f;
        strength[i] = f;
        depth[i] = 1.0f - f;
        period[i] = 0.5f * f + 0.1f;
        offset[i] = 40.0f * f - 20.0f;
    }
    // Offsets every buffer by start, so a lone sample at index i reads the same slot values it had
    // at index i of the whole call.
    const auto slotsFrom = [&] (std::size_t start) {
        WaveshaperParameters p;
        p.strength.setBuffer (strength.data() + start);
        p.depth.setBuffer (depth.data() + start);
        p.period.setBuffer (period.data() + start);
        p.offset.setBuffer (offset.data() + start);
        return p;
    };

    // Walks every integer id from hardClip to polynomial5, so the ids in between must all be valid
    // algorithms.
    for (int algorithm = A::hardClip; algorithm <= A::polynomial5; ++algorithm)
    {
        SCOPED_TRACE (testing::Message() << "algorithm " << algorithm);
        Waveshaper shaper;
        shaper.prepare (1, 48000.0);
        shaper.setAlgorithm (algorithm);
        shaper.rippleEnabled = true;

        // The same shaper then runs each lone sample, so these calls must leave no state that
        // changes a later output.
        auto whole = signal;
        shaper.process (whole.data(), n, 0, slotsFrom (0));
        for (std::size_t i = 0; i < n; ++i)
        {
            float alone = signal[i];
            shaper.process (&alone, 1, 0, slotsFrom (i));
            ASSERT_EQ (alone, whole[i]) << "sample " << i;
        }
    }
}

TEST (Waveshaper, EveryInstructionSetShapesTheSameBits)
{
    // Inputs across every curve's ranges and past them (limits, overflow, NaN), settings that
    // move every sample or hold (as constants or flagged buffers), calls with ragged ends of
    // every width: each set the CPU runs must give the portable kernel's bits.
    using Set = FmLaneKernel::InstructionSet;
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> signal (70);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = 3.0f * std::sin (0.37f * (float) i) * (float) (i % 5);
    // Appends zero of both signs, a subnormal, a huge value, both infinities and a NaN, giving n =
    // 78.
    for (const float extreme : { 0.0f, -0.0f, 1.0e-40f, 1.0e30f, -3.0e4f, inf, -inf, std::nanf ("") })
        signal.push_back (extreme);
    const std::size_t n = signal.size();

    std::vector<float> strength (n), depth (n), period (n), offset (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto f = (float) i / (float) n;
        strength[i] = f;
        depth[i] = 1.0f - f;
        period[i] = 0.5f * f + 0.1f;
        offset[i] = 40.0f * f - 20.0f;
    }
    // The held buffers carry the same numbers as the constants, so all three slot forms describe
    // the same settings.
    const std::vector<float> heldStrength (n, 0.3f), heldDepth (n, 0.7f), heldPeriod (n, 0.45f), heldOffset (n, 12.5f);

    enum class Slots
    {
        perSample,
        constant,
        flaggedHolding
    };
    // The holding flag is set only when held buffers are used and flagged is true. The reference
    // passes false, so it always scans the buffers.
    const auto settings = [&] (Slots slots, bool flagged, std::size_t start) {
        WaveshaperParameters p;
        if (slots == Slots::constant)
        {
            p.strength.setConstant (0.3f);
            p.depth.setConstant (0.7f);
            p.period.setConstant (0.45f);
            p.offset.setConstant (12.5f);
            return p;
        }
        const bool held = slots == Slots::flaggedHolding;
        const bool holds = held && flagged;
        p.strength.setBuffer ((held ? heldStrength : strength).data() + start, holds);
        p.depth.setBuffer ((held ? heldDepth : depth).data() + start, holds);
        p.period.setBuffer ((held ? heldPeriod : period).data() + start, holds);
        p.offset.setBuffer ((held ? heldOffset : offset).data() + start, holds);
        return p;
    };

    for (int algorithm = A::hardClip; algorithm <= A::polynomial5; ++algorithm)
        for (const bool ripple : { false, true })
            for (const auto slots : { Slots::perSample, Slots::constant, Slots::flaggedHolding })
            {
                // The reference reads every slot from its buffer, unflagged.
                Waveshaper portable;
                // The portable set must always be available; it serves as the reference.
                ASSERT_TRUE (portable.chooseKernels (Set::portable));
                portable.setAlgorithm (algorithm);
                portable.rippleEnabled = ripple;
                auto expected = signal;
                std::size_t start = 0;
                // The step uses count before raising it. For n = 78, the calls start at 0, 1, 3,
                // 6, ..., 66 and are 1, 2, ..., 12 samples wide, ending exactly at 78.
                for (std::size_t count = 1; start < n; start += count, ++count)
                {
                    count = std::min (count, n - start);
                    portable.process (expected.data() + start, count, 0, settings (slots, false, start));
                }

                for (const auto set : { Set::portable, Set::avx2, Set::avx512 })
                {
                    Waveshaper shaper;
                    // A set the shaper refuses is skipped, so a CPU without it checks fewer sets.
                    if (! shaper.chooseKernels (set))
                        continue;
                    SCOPED_TRACE (testing::Message() << "algorithm " << algorithm << " ripple " << ripple << " slots " << (int) slots
                                                     << " on " << FmLaneKernel::nameOf (set));
                    shaper.setAlgorithm (algorithm);
                    shaper.rippleEnabled = ripple;
                    auto actual = signal;
                    start = 0;
                    for (std::size_t count = 1; start < n; start += count, ++count)
                    {
                        count = std::min (count, n - start);
                        shaper.process (actual.data() + start, count, 0, settings (slots, true, start));
                    }
                    // A NaN's sign and payload carry no meaning (no later stage turns them into a number).
                    for (std::size_t i = 0; i < n; ++i)
                    {
                        // Only pairs where both values are NaN are skipped. Any other pair,
                        // including 0.0 against -0.0 or a NaN against a number, must match in
                        // every bit.
                        if (! (std::isnan (actual[i]) && std::isnan (expected[i])))
                        {
                            ASSERT_EQ (std::memcmp (&actual[i], &expected[i], sizeof (float)), 0)
                                << "sample " << i << " of " << signal[i] << ": " << actual[i] << " vs " << expected[i];
                        }
                    }
                }
            }
}

TEST_F (StageFixture, SecondOrderPolynomialOnSilenceHasNoOffsetFromTheFirstBlock)
{
    // T2 maps silence to -1; the settled DC filter removes it at once, up to what 2048 samples
    // of settling leave.
    stage.waveshaper.setAlgorithm (A::polynomial2);
    std::vector<float> voice (512, 0.0f);
    // Drive 0 and blend 100, so the output is the shaped and filtered signal alone.
    processStage (stage, voice, stageSettings (0.0f, 100.0f));
    for (float v : voice)
        ASSERT_NEAR (v, 0.0f, 0.01f);

    // A new algorithm clears the filter; a voice reset makes the next block settle it again.
    stage.waveshaper.setAlgorithm (A::polynomial4);
    // Resetting after the algorithm change is what triggers the settling again for the next block.
    stage.reset();
    std::vector<float> again (512, 0.0f);
    processStage (stage, again, stageSettings (0.0f, 100.0f));
    for (float v : again)
        ASSERT_NEAR (v, 0.0f, 0.01f);
}

TEST_F (StageFixture, WithoutSettlingTheRestOffsetWouldLeak)
{
    // The same constant through a DC filter that starts empty: what the settling prevents.
    Waveshaper bare;
    bare.prepare (1, 44100.0);
    bare.setAlgorithm (A::polynomial2);
    bare.dcFilterEnabled = true;
    // Process is called directly with the DC filter on and no settling, so the filter sees the
    // offset from its first sample.
    std::vector<float> voice (WorkBuffer::capacity, 0.0f);
    bare.process (voice.data(), voice.size(), 0, stageSettings (0.0f, 100.0f).shaper);
    EXPECT_LT (voice[0], -0.9f);
}

TEST_F (StageFixture, SwitchedOffIsBitIdentical)
{
    // A fixed seed keeps the noise the same on every run.
    std::mt19937 rng (3);
    std::normal_distribution<float> noise (0.0f, 0.5f);
    std::vector<float> voice (1000);
    for (auto& v : voice)
        v = noise (rng);
    const auto input = voice;

    stage.enabled = false;
    // Strong drive and full ripple depth would clearly change the signal if the switched-off stage
    // touched it.
    processStage (stage, voice, stageSettings (24.0f, 100.0f, { .depth = 1.0f }));
    // Compares bytes rather than values, so even signed zeros must come through unchanged.
    EXPECT_EQ (std::memcmp (voice.data(), input.data(), sizeof (float) * voice.size()), 0);
}

TEST_F (StageFixture, BlendMixesDryAndShapedWithLinearGains)
{
    const auto input = sine (2048, 0.4f, 440.0, 44100.0);

    auto run = [&] (float blend)
    {
        DriveStage s;
        s.prepare (44100.0);
        s.enabled = true;
        s.waveshaper.setAlgorithm (A::softClip);
        auto voice = input;
        processStage (s, voice, stageSettings (12.0f, blend));
        return voice;
    };

    // Each blend gets a fresh stage, so filter state cannot differ between the runs.
    const auto wet = run (100.0f);
    const auto dry = run (0.0f);
    const auto half = run (50.0f);
    const auto quarter = run (25.0f);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        // These asserts fix blend 0 as exactly dry, 50 as dry plus the blend-100 output, and 25 as
        // dry plus half of it. For example, a dry 0.2 with a blend-100 output of 0.6 must give 0.8
        // at 50 and 0.5 at 25.
        ASSERT_EQ (dry[i], input[i]);
        ASSERT_NEAR (half[i], input[i] + wet[i], 1e-6f);
        ASSERT_NEAR (quarter[i], input[i] + 0.5f * wet[i], 1e-6f);
    }
}

TEST_F (StageFixture, DriveGainFeedsTheShaper)
{
    // A quiet 1 kHz sine through the hard clip, far above the DC filter: the peak is
    // tanh(amplitude * 10^(drive / 20)).
    for (float driveDb : { -6.0f, 0.0f, 20.0f })
    {
        DriveStage s;
        s.prepare (44100.0);
        s.enabled = true;
        auto voice = sine (4096, 0.05f, 1000.0, 44100.0);
        processStage (s, voice, stageSettings (driveDb, 100.0f));
        float peak = 0.0f;
        // Peaks are taken from sample 2205 on, i.e. after the first 0.05 s at 44100 Hz.
        for (std::size_t i = 2205; i < voice.size(); ++i)
            peak = std::max (peak, std::abs (voice[i]));
        // At 20 dB the gain is 10, so 0.05 becomes 0.5 and the peak must be tanh(0.5) ≈ 0.462
        // within 1 % of the measured peak. At -6 dB, 0.05 * 0.501 gives about 0.025.
        EXPECT_NEAR (peak, std::tanh (0.05f * std::pow (10.0f, driveDb / 20.0f)), 0.01f * peak) << driveDb << " dB";
    }
}

TEST (DriveStage, AHeldDriveScalesLikeAMovingOne)
{
    // A held drive scales the shaper's input on the way in, a moving one in a pass of its own:
    // where the two drives agree (all but the last sample), so must the output, bit for bit.
    constexpr std::size_t n = 37;
    const auto input = sine (n, 0.3f, 900.0, 44100.0);
    // Drive 9 in every sample; moving differs only in its last sample, -3.
    const std::vector<float> held (n, 9.0f);
    auto moving = held;
    moving.back() = -3.0f;

    for (int algorithm : { A::hardClip, A::sinoidFold, A::polynomial3 })
    {
        const auto run = [&] (const std::vector<float>& drive, bool flagged) {
            DriveStage stage;
            stage.prepare (44100.0);
            stage.enabled = true;
            stage.waveshaper.setAlgorithm (algorithm);
            auto settings = stageSettings (0.0f, 70.0f, { .depth = 0.4f, .period = 0.3f, .offset = 5.0f });
            // The buffer replaces the constant drive that stageSettings set. flagged marks it as
            // holding one value.
            settings.drive.setBuffer (drive.data(), flagged);
            auto voice = input;
            stage.process (voice.data(), n, settings);
            return voice;
        };
        SCOPED_TRACE (testing::Message() << "algorithm " << algorithm);
        const auto scanned = run (held, false);
        // A held drive must give identical output whether the buffer is flagged or scanned.
        EXPECT_EQ (run (held, true), scanned);
        const auto fromMoving = run (moving, false);
        for (std::size_t i = 0; i + 1 < n; ++i)
            ASSERT_EQ (fromMoving[i], scanned[i]) << "sample " << i;
        // The last sample must differ, which proves the drive buffer is actually read per sample.
        EXPECT_NE (fromMoving.back(), scanned.back());
    }
}

TEST (Waveshaper, SettlingOnSilenceDrainsWhatTheFilterStillHolds)
{
    // A curve that maps silence to 0: settling runs 2048 zeros through the DC filter, which a
    // filter at rest may skip, but one still holding a note's memory may not.
    WaveshaperParameters settings;
    settings.strength.setConstant (0.5f);
    settings.depth.setConstant (0.4f);
    settings.period.setConstant (0.3f);
    settings.offset.setConstant (0.0f);
    for (bool played : { false, true })
    {
        SCOPED_TRACE (played ? "after a note" : "at rest");
        // Both paths play the same optional note, settle, then shape the same sine. The outputs
        // must be identical, so settleFilter must leave the filter exactly as 2048 zeros through
        // process would.
        const auto afterSettling = [&] (bool bySettle) {
            Waveshaper shaper;
            shaper.prepare (1, 44100.0);
            // The chained assignment switches on both the ripple and the DC filter.
            shaper.rippleEnabled = shaper.dcFilterEnabled = true;
            shaper.setAlgorithm (A::sinoidFold);
            if (played)
            {
                auto note = sine (512, 0.8f, 220.0, 44100.0);
                shaper.process (note.data(), note.size(), 0, settings);
            }
            if (bySettle)
                shaper.settleFilter (settings);
            else
            {
                std::vector<float> zeros (2048, 0.0f);
                shaper.process (zeros.data(), zeros.size(), 0, settings);
            }
            auto next = sine (256, 0.5f, 330.0, 44100.0);
            shaper.process (next.data(), next.size(), 0, settings);
            return next;
        };
        EXPECT_EQ (afterSettling (true), afterSettling (false));
    }
}

TEST (DriveStage, FullDriveOnFullScaleStaysFinite)
{
    // One block's worth of 60 in every sample; each block reads this buffer from its start.
    std::vector<float> driveDb (WorkBuffer::capacity, 60.0f);
    for (int algorithm = A::hardClip; algorithm <= A::polynomial5; ++algorithm)
    {
        for (float amplitude : { 1.0f, 1.0e4f })
        {
            SCOPED_TRACE (testing::Message() << "algorithm " << algorithm << " amplitude " << amplitude);
            DriveStage stage;
            stage.prepare (44100.0);
            stage.enabled = true;
            stage.waveshaper.setAlgorithm (algorithm);
            // Every shaper setting at its largest value in this file, with the constant drive of
            // 60 then overridden by the buffer.
            auto settings = stageSettings (60.0f, 100.0f, { .strength = 1.0f, .depth = 1.0f, .period = 1.0f, .offset = 100.0f });
            settings.drive.setBuffer (driveDb.data());

            for (int block = 0; block < 4; ++block)
            {
                auto voice = sine (1024, amplitude, 110.0, 44100.0);
                // A sine starts at 0, so the first two samples are set to the full positive and
                // negative amplitude. With amplitude 1e4 and drive 60 (a gain of 1000 if read as
                // dB), the shaper is fed values around 1e7.
                voice[0] = amplitude;
                voice[1] = -amplitude;
                // Four consecutive signals through the same stage, so filter state built up in
                // earlier ones must stay finite too.
                processStage (stage, voice, settings);
                for (float v : voice)
                {
                    ASSERT_TRUE (std::isfinite (v));
                    ASSERT_LE (std::abs (v), 1.0f);
                }
            }
        }
    }
}
