/*
 * Checks the step sequencer's counting and song-position modes, its random offset and its restart,
 * then the motion sequencer stage that maps settings onto it and clocks it from the host
 * transport. SequencerFixture fills the steps with evenly spaced values and feeds four-sample
 * blocks with one trigger on the first sample, so each check compares block output against a held
 * step value. StageFixture renders several host blocks, either whole or cut into random
 * sub-blocks, and the positional test requires both renders to match sample for sample.
 */
#include "engine/modulation/MotionSequencerStage.h"
#include "engine/modulation/Sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace
{
    struct SequencerFixture
    {
        SequencerFixture()
        {
            // Step k holds 0.1 × (k + 1) − 0.8, so steps 0 to 4 read −0.7, −0.6, −0.5, −0.4 and
            // −0.3, each distinct from its neighbours.
            sequencer.prepare (1, 48000.0);
            for (int k = 0; k < Sequencer::maxSteps; ++k)
                sequencer.steps[(std::size_t) k] = 0.1f * (float) (k + 1) - 0.8f;
        }

        // Step −1 is the state after a restart and before the first step; the sequencer is
        // expected to output 0 there, so the helper returns 0 instead of indexing the array.
        float stepValue (int step) const { return step < 0 ? 0.0f : sequencer.steps[(std::size_t) step]; }

        // One trigger on the first of four samples; returns the held output of all four.
        std::vector<float> trigger()
        {
            const float triggers[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
            // Preset to 99 so a sample the sequencer leaves unwritten fails the comparison with
            // the held step value.
            std::vector<float> out (4, 99.0f);
            sequencer.process (triggers, out.data(), 4, 0);
            return out;
        }

        // Declared before the sequencer because members initialise in declaration order and the
        // sequencer is built from this source. The fixed seed 7 makes every new fixture repeat the
        // same random offsets.
        RandomSource random { 7 };
        Sequencer sequencer { random };
    };
}

TEST (Sequencer, CountingMode)
{
    struct Case
    {
        const char* name;
        int triggersPerStep;
        std::map<int, int> lengthBeforeTrigger;   // trigger index -> new length
        std::vector<int> expectedSteps;
    };

    // With three triggers per step, the first two triggers after the restart still report step −1
    // and step 0 arrives on the third. A length change takes effect at the next advance: in the
    // shorter-length case step 4 with length 3 moves to (4 + 1) mod 3 = 2, then 0 and 1.
    const Case cases[] = {
        { "one trigger per step", 1, {}, { 0, 1, 2, 3, 4 } },
        { "three triggers per step after a restart", 3, {}, { -1, -1, 0, 0, 0, 1, 1, 1, 2 } },
        { "wraps at the length", 1, { { 0, 3 } }, { 0, 1, 2, 0, 1 } },
        { "a shorter length applies at the next advance", 1, { { 5, 3 } }, { 0, 1, 2, 3, 4, 2, 0, 1 } },
        { "a longer length lets it run on", 1, { { 0, 2 }, { 4, 8 } }, { 0, 1, 0, 1, 2, 3 } },
        { "length 1 stays on step 0", 1, { { 0, 1 } }, { 0, 0, 0, 0 } },
        { "zero triggers per step advance on every trigger", 0, {}, { 0, 1, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SequencerFixture f;
        f.sequencer.positional = false;
        f.sequencer.triggersPerStep = c.triggersPerStep;
        // Restart leaves the sequencer on step −1, so counting begins from the first trigger of
        // the loop below.
        f.sequencer.restart();

        for (std::size_t t = 0; t < c.expectedSteps.size(); ++t)
        {
            // The new length is set before the trigger with that index, between blocks.
            if (const auto change = c.lengthBeforeTrigger.find ((int) t); change != c.lengthBeforeTrigger.end())
                f.sequencer.length = change->second;

            const auto out = f.trigger();
            EXPECT_EQ (f.sequencer.getCurrentStep(), c.expectedSteps[t]) << "trigger " << t;
            EXPECT_EQ (out, std::vector<float> (4, f.stepValue (c.expectedSteps[t]))) << "trigger " << t;
        }
    }
}

TEST (Sequencer, PositionalModeFollowsTheSongPosition)
{
    struct Case
    {
        double ppq;
        int length;
        int expectedStep;
    };

    // At four steps per beat the step is the beat position times four, wrapped at the length: 1.0
    // beat gives step 4, 4.5 beats give 18 mod 16 = 2, and 2.0 beats with length 5 give 8 mod 5 =
    // 3. Any position before the song start gives −1 and silent output.
    const Case cases[] = {
        { 0.0, 16, 0 },
        { 1.0, 16, 4 },
        { 4.5, 16, 2 },
        { 2.0, 5, 3 },
        { -0.1, 16, -1 },
        { -4.25, 16, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "ppq " << c.ppq << ", length " << c.length);
        SequencerFixture f;
        f.sequencer.positional = true;
        f.sequencer.stepsPerBeat = 4.0;
        f.sequencer.length = c.length;
        f.sequencer.followTransport (120.0, c.ppq);

        const auto out = f.trigger();
        EXPECT_EQ (f.sequencer.getCurrentStep(), c.expectedStep);
        EXPECT_EQ (out, std::vector<float> (4, f.stepValue (c.expectedStep)));
    }
}

TEST (Sequencer, RandomOffsetIsNewAtEveryTriggerAndWithinTheAmount)
{
    auto run = [] (float randomness)
    {
        SequencerFixture f;
        f.sequencer.positional = false;
        // Length 1 pins the sequencer to step 0, so any change in output comes from the random
        // offset alone.
        f.sequencer.length = 1;
        f.sequencer.randomness = randomness;
        std::vector<float> values;
        for (int t = 0; t < 300; ++t)
        {
            const auto out = f.trigger();
            EXPECT_EQ (f.sequencer.getCurrentStep(), 0);
            // Exact equality: the output must be step 0 plus the offset the sequencer reports,
            // held unchanged to the last sample of the block.
            EXPECT_EQ (out[0], f.stepValue (0) + f.sequencer.getLastRandom());
            EXPECT_EQ (out[3], out[0]);
            values.push_back (out[0]);
        }
        return values;
    };

    const auto values = run (50.0f);
    const auto [low, high] = std::minmax_element (values.begin(), values.end());
    // The same float expression the fixture uses for step 0, so the result matches bit for bit and
    // the zero-randomness check can use exact equality.
    const float centre = 0.1f - 0.8f;
    // With randomness 50 the values must stay within ±0.5 of step 0 yet, over 300 triggers, pass
    // ±0.4 on both sides, so the spread is neither clipped nor too narrow.
    EXPECT_GE (*low, centre - 0.5f);
    EXPECT_LE (*high, centre + 0.5f);
    EXPECT_LT (*low, centre - 0.4f);
    EXPECT_GT (*high, centre + 0.4f);
    // A new fixture re-seeds the source with 7, so a second run must reproduce every value in
    // order.
    EXPECT_EQ (run (50.0f), values) << "the same seed gives the same offsets";

    for (const float v : run (0.0f))
        EXPECT_EQ (v, centre);
}

TEST (Sequencer, RestartReturnsToSilenceUntilTheNextTrigger)
{
    SequencerFixture f;
    f.sequencer.positional = false;
    // A non-zero randomness gives the sequencer an offset for restart to clear.
    f.sequencer.randomness = 30.0f;
    f.trigger();
    f.trigger();
    ASSERT_EQ (f.sequencer.getCurrentStep(), 1);

    f.sequencer.restart();
    EXPECT_EQ (f.sequencer.getCurrentStep(), -1);
    EXPECT_EQ (f.sequencer.getValue(), 0.0f);
    EXPECT_EQ (f.sequencer.getLastRandom(), 0.0f);

    // A block with no triggers: after restart the output must be written as 0 over the preset 5s
    // rather than holding the old step.
    const float silent[4] = {};
    std::vector<float> out (4, 5.0f);
    f.sequencer.process (silent, out.data(), 4, 0);
    EXPECT_EQ (out, std::vector<float> (4, 0.0f));

    f.trigger();
    EXPECT_EQ (f.sequencer.getCurrentStep(), 0);
}

namespace
{
    struct StageFixture
    {
        StageFixture()
        {
            // Setting ids mapped to slots 0 to 5 in this order; the settings test shows what each
            // drives: 128 enables, 129 sets the mode, 135 triggers per step, 136 randomness, 130
            // length and 131 arp reset.
            const int ids[] = { 128, 129, 135, 136, 130, 131 };
            for (int index = 0; index < 6; ++index)
                stage.mapSetting (ids[index], index);
            stage.prepare (48000.0);
        }

        // Renders host blocks as the kernel does: the stage's clock into its gate, then the
        // sequencer from that gate, in engine blocks. `splitter` cuts the host blocks into random
        // sub-blocks instead.
        std::vector<float> render (int hostBlocks, std::mt19937* splitter)
        {
            constexpr int hostBlock = 4096;
            std::vector<float> output ((std::size_t) (hostBlocks * hostBlock));

            for (int block = 0; block < hostBlocks; ++block)
            {
                HostTransport transport;
                transport.bpm = 120.0;
                transport.isPlaying = true;
                // At 120 bpm a beat lasts 24000 samples at 48 kHz, so each host block starts 4096
                // / 24000 beats after the last. Every sub-block gets the block-start position and
                // is told its offset within the block instead.
                transport.ppqPosition = (double) block * hostBlock / 24000.0;

                for (int offset = 0; offset < hostBlock;)
                {
                    // Sub-blocks never exceed the engine block size. With a splitter each is cut
                    // further to a random length from 1 to maxBlockSize, drawn from the seeded
                    // generator so the cuts repeat between runs.
                    int n = std::min (hostBlock - offset, EngineLimits::maxBlockSize);
                    if (splitter != nullptr)
                        n = std::min (n, std::uniform_int_distribution<int> (1, EngineLimits::maxBlockSize) (*splitter));
                    float* out = output.data() + block * hostBlock + offset;

                    stage.setTransport (transport, true);
                    stage.process (out, n, offset, 4.0);
                    // The sequencer reads the gate the stage has just rendered and writes its
                    // result into the same output span.
                    stage.sequencer.process (stage.gate.get(), out, n, offset);
                    offset += n;
                }
            }
            return output;
        }

        // Seed 3, declared before the stage for the same initialisation-order reason as in
        // SequencerFixture.
        RandomSource random { 3 };
        MotionSequencerStage stage { random };
    };
}

TEST (MotionSequencerStage, SettingsArriveThroughTheMap)
{
    StageFixture f;
    auto& s = f.stage;

    s.setParameter (128, 1.0f);
    s.setParameter (129, 1.0f);
    s.setParameter (135, 3.0f);
    s.setParameter (136, 42.5f);
    s.setParameter (130, 7.0f);
    s.setParameter (131, 1.0f);
    s.setParameter (137, 0.9f);   // a step value: not the stage's map, so ignored here

    EXPECT_TRUE (s.enabled);
    EXPECT_EQ (s.mode, 1);
    EXPECT_EQ (s.sequencer.triggersPerStep, 3);
    EXPECT_EQ (s.sequencer.randomness, 42.5f);
    EXPECT_EQ (s.sequencer.length, 7);
    EXPECT_TRUE (s.arpReset);
    // Steps are never set in this fixture and read 0, so this also confirms id 137 did not land in
    // step 0.
    EXPECT_EQ (s.sequencer.steps[0], 0.0f);

    s.setParameter (128, 0.0f);
    s.setParameter (131, 0.0f);
    EXPECT_FALSE (s.enabled);
    EXPECT_FALSE (s.arpReset);
}

TEST (MotionSequencerStage, PositionalModeStepsOnTheSongGridAndIgnoresSplits)
{
    StageFixture whole, split;
    for (auto* f : { &whole, &split })
    {
        // Enables the stage and selects mode 1, which the test expects to put the sequencer into
        // positional mode.
        f->stage.setParameter (128, 1.0f);
        f->stage.setParameter (129, 1.0f);
        // Sixteen values spread evenly from −1 to 1: step k holds 2k / 15 − 1, so step 0 is −1 and
        // step 15 is 1.
        for (int k = 0; k < 16; ++k)
            f->stage.setStepValue (k, 2.0f * ((float) k / 15.0f) - 1.0f);
    }

    std::mt19937 splitter (99);
    // 30 host blocks give 122880 samples, enough for the 20 steps of 6000 samples checked below.
    // Exact equality with the split render means where blocks are cut must not move any step edge.
    const auto expected = whole.render (30, nullptr);
    EXPECT_EQ (split.render (30, &splitter), expected);
    EXPECT_TRUE (whole.stage.sequencer.positional);

    // 120 bpm at 48 kHz, four steps a beat: step k starts on the sample whose end reaches
    // k × 6000 samples, and the pattern wraps after 16 steps.
    for (int k = 0; k < 20; ++k)
    {
        // Step 0 has no earlier sample, so its first sample is index 0 rather than −1.
        const int start = std::max (0, k * 6000 - 1);
        const float value = 2.0f * ((float) (k % 16) / 15.0f) - 1.0f;
        EXPECT_EQ (expected[(std::size_t) start], value) << "step " << k;
        // (k + 1) × 6000 − 2 is the last sample before the next step starts, so each step must
        // hold from its first sample to its last. Steps 16 to 19 repeat the values of steps 0 to
        // 3.
        EXPECT_EQ (expected[(std::size_t) (k + 1) * 6000 - 2], value) << "step " << k;
    }
}

TEST (MotionSequencerStage, DisabledStageClearsItsOutputAndRendersNoGate)
{
    StageFixture f;
    std::vector<float> out (256, 3.0f);
    HostTransport transport;
    transport.isPlaying = true;
    f.stage.setTransport (transport, true);
    // No enable setting has been sent, so the stage is still disabled. The last argument is left
    // empty.
    f.stage.process (out.data(), 256, 0, std::nullopt);

    // Every sample, preset to 3, must be cleared to 0, and the gate must peak at 0 across the
    // whole block.
    EXPECT_EQ (out, std::vector<float> (256, 0.0f));
    EXPECT_EQ (*std::max_element (f.stage.gate.get(), f.stage.gate.get() + 256), 0.0f);
}
