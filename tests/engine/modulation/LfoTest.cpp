/*
 * Checks the Lfo modulator by rendering it in blocks at 2000 Hz and measuring what comes out: the
 * frequency from rising zero crossings, values at quarter phases, the sample positions of the
 * random wave's steps, and sample-for-sample agreement between runs that reach the same state by
 * different paths. renderMono stands in for the owning engine: it calls render block by block and,
 * after each block, advances beatPosition by tempo / (60 × sampleRate) beats per sample. Fields
 * such as waveform, syncMode, tempo and playing are set directly after prepare and before the
 * first render. SeededLfo and the fixture give each LFO a seeded RandomSource, so random waves
 * repeat from run to run.
 */
#include "engine/modulation/Lfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    // A low rate keeps cycles short in samples: at 1 Hz a cycle is 2000 samples and a quarter
    // cycle is 500.
    constexpr double sampleRate = 2000.0;
    // No render call may exceed this, so constant buffers of this length cover any block
    // renderMono asks for.
    constexpr std::size_t maxBlock = WorkBuffer::capacity;

    // A per-sample input buffer holding one value. renderMono passes it unshifted to every block,
    // which is correct only because every sample is equal.
    std::vector<float> constant (float value)
    {
        return std::vector<float> (maxBlock, value);
    }

    // Renders `total` samples of channel 0 in blocks of `blockSize` (at most an engine block),
    // advancing the song position the way the owners do.
    std::vector<float> renderMono (Lfo& lfo, std::size_t total, std::size_t blockSize, const LfoInputs& inputs,
                                   const float* triggers = nullptr)
    {
        std::vector<float> out (total);
        // n is set inside the loop and added to start after each block, so the last block can be
        // shorter than blockSize.
        for (std::size_t start = 0, n = 0; start < total; start += n)
        {
            // For example, 14000 samples in blocks of 1000 give fourteen calls of 1000, assuming
            // maxBlock is at least 1000; otherwise the engine capacity caps each call.
            n = std::min ({ blockSize, total - start, maxBlock });
            // Only the trigger pointer is offset by start, because triggers mark particular song
            // samples. The constant inputs are read from their beginning in every block.
            lfo.render (out.data() + start, n, 0, inputs, triggers != nullptr ? triggers + start : nullptr);
            // The position moves on only after the render, so each block sees the song position of
            // its own first sample. At 120 bpm and 2000 Hz that is 0.001 beats per sample, so a
            // 1000-sample block adds one beat.
            lfo.beatPosition += (double) n * lfo.tempo / (60.0 * lfo.sampleRate);
        }
        return out;
    }

    // Frequency from the first and last rising zero crossing, interpolated between samples.
    double measuredFrequency (const std::vector<float>& signal, double rate)
    {
        // Sample times of the first and last rising crossings, interpolated. They stay at -1 until
        // a crossing is found.
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (std::size_t i = 1; i < signal.size(); ++i)
        {
            // A rising crossing is a negative sample followed by one at or above zero.
            if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
            {
                // The zero is placed linearly between the two samples: with a = -0.25 and b = 0.75
                // the fraction a / (a - b) is 0.25, so t = (i - 1) + 0.25.
                const double t = (double) (i - 1) + signal[i - 1] / (double) (signal[i - 1] - signal[i]);
                // The post-increment lets only the first crossing set first; every crossing, that
                // one included, updates last.
                if (crossings++ == 0)
                    first = t;
                last = t;
            }
        }
        // With fewer than two crossings there is no whole cycle to measure, and returning zero
        // avoids dividing by last - first = 0.
        if (crossings < 2)
            return 0.0;
        // Whole cycles between the outer crossings over the samples they span: 4 crossings spread
        // over 3000 samples at 2000 Hz give 3 × 2000 / 3000 = 2 Hz.
        return (crossings - 1) * rate / (last - first);
    }

    // Indices where a sample differs from the one before it. For the held random wave these are
    // exactly its steps, and index 0 is never reported.
    std::vector<std::size_t> changePositions (const std::vector<float>& signal)
    {
        std::vector<std::size_t> positions;
        for (std::size_t i = 1; i < signal.size(); ++i)
            if (signal[i] != signal[i - 1])
                positions.push_back (i);
        return positions;
    }

    // A waveform, its sync mode, and whether the host plays.
    struct WaveCase
    {
        int waveform;
        int syncMode;
        bool playing;
    };

    // An LFO with its own seeded random source, set to a waveform and mode.
    struct SeededLfo
    {
        // The LFO is prepared mono at the test rate before its waveform, mode and playing state
        // are set.
        SeededLfo (std::uint32_t seed, int waveform, int syncMode, bool playing) : random (seed)
        {
            lfo.prepare (1, sampleRate);
            lfo.waveform = waveform;
            lfo.syncMode = syncMode;
            lfo.playing = playing;
        }

        // Declared before lfo so that it is constructed first, because lfo is built from it in the
        // member initializer below.
        RandomSource random;
        Lfo lfo { random };
    };

    struct LfoFixture : testing::Test
    {
        // Every fixture test starts from a mono LFO at 2000 Hz drawing from a source seeded with
        // 42.
        LfoFixture() { lfo.prepare (1, sampleRate); }

        RandomSource random { 42 };
        Lfo lfo { random };
    };
}

// Free rates are clamped to 0.01 … 80 Hz. A retriggered LFO that gets no triggers runs free. A
// synced LFO whose host is stopped takes its rate from the tempo and cycle length and ignores the
// rate input of 50: 1/16 of a whole note at 90 bpm is 0.25 beats at 1.5 beats per second, which is
// 6 Hz.
TEST_F (LfoFixture, FreeRateMeasuredFromZeroCrossingsIncludingTheLimits)
{
    struct Case { const char* what; int syncMode; float rate; float tempo; float syncRate; double expectedHz; };
    const Case cases[] = {
        { "0.5 Hz", Lfo::SyncMode::free, 0.5f, 120.0f, 1.0f, 0.5 },
        { "7 Hz", Lfo::SyncMode::free, 7.0f, 120.0f, 1.0f, 7.0 },
        { "80 Hz", Lfo::SyncMode::free, 80.0f, 120.0f, 1.0f, 80.0 },
        { "above the top", Lfo::SyncMode::free, 300.0f, 120.0f, 1.0f, 80.0 },
        { "below the bottom", Lfo::SyncMode::free, 0.001f, 120.0f, 1.0f, 0.01 },
        { "retriggered without triggers", Lfo::SyncMode::retriggered, 3.0f, 120.0f, 1.0f, 3.0 },
        // Host stopped: a synced LFO runs free at the tempo's rate, 1/2 bar at 120 bpm = 1 s.
        { "synced, host stopped", Lfo::SyncMode::synced, 50.0f, 120.0f, 0.5f, 1.0 },
        { "synced, host stopped, 1/16 at 90 bpm", Lfo::SyncMode::synced, 50.0f, 90.0f, 1.0f / 16.0f, 6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new LFO for each case, so no case inherits another's phase; all of them share the
        // fixture's random source.
        Lfo free (random);
        free.prepare (1, sampleRate);
        free.syncMode = c.syncMode;
        free.tempo = c.tempo;
        free.syncRate = c.syncRate;
        const auto rate = constant (c.rate);
        // Three and a half cycles guarantee at least three rising crossings whatever the start
        // phase. At 7 Hz that is 2000 × 3.5 / 7 = 1000 samples.
        const auto samples = (std::size_t) (sampleRate * 3.5 / c.expectedHz);
        const auto out = renderMono (free, samples, 1000, { rate.data() });
        // The allowed error is 0.1 % of the expected frequency, for example 0.007 Hz at 7 Hz.
        EXPECT_NEAR (measuredFrequency (out, sampleRate), c.expectedHz, c.expectedHz * 1e-3);
    }
}

// One LFO carries through all steps. Synced, 1/2 of a whole note at 120 bpm is 2 beats, which is 1
// Hz; at 90 bpm it is 0.75 Hz. With 2 beats to a whole note, 1/16 is 0.125 beats, so 90 bpm gives
// 12 Hz.
TEST (Lfo, RateAndCycleChangedBetweenBlocksSetTheNextBlocksFrequency)
{
    // One LFO carried from step to step, so each step's frequency follows what changed last.
    struct Step
    {
        const char* what;
        double sampleRate;
        int syncMode;
        float rate;
        float tempo;
        float syncRate;
        float beatsPerWholeNote;
        double expectedHz;
    };
    const Step steps[] = {
        { "7 Hz", 2000.0, Lfo::SyncMode::free, 7.0f, 120.0f, 1.0f, 4.0f, 7.0 },
        { "the rate moved", 2000.0, Lfo::SyncMode::free, 0.5f, 120.0f, 1.0f, 4.0f, 0.5 },
        { "retriggered at the same rate", 2000.0, Lfo::SyncMode::retriggered, 0.5f, 120.0f, 1.0f, 4.0f, 0.5 },
        { "synced, host stopped, at the same rate value", 2000.0, Lfo::SyncMode::synced, 0.5f, 120.0f, 0.5f, 4.0f, 1.0 },
        { "the tempo moved", 2000.0, Lfo::SyncMode::synced, 0.5f, 90.0f, 0.5f, 4.0f, 0.75 },
        { "the cycle length moved", 2000.0, Lfo::SyncMode::synced, 0.5f, 90.0f, 1.0f / 16.0f, 4.0f, 6.0 },
        { "the beats of a whole note moved", 2000.0, Lfo::SyncMode::synced, 0.5f, 90.0f, 1.0f / 16.0f, 2.0f, 12.0 },
        { "free again", 2000.0, Lfo::SyncMode::free, 0.5f, 90.0f, 1.0f / 16.0f, 2.0f, 0.5 },
        { "another sample rate", 4000.0, Lfo::SyncMode::free, 0.5f, 90.0f, 1.0f / 16.0f, 2.0f, 0.5 },
    };

    RandomSource random { 7 };
    Lfo lfo { random };
    lfo.prepare (1, steps[0].sampleRate);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // prepare runs again only when the sample rate changes, so every other step continues from
        // the phase the previous step left.
        if (step.sampleRate != lfo.sampleRate)
            lfo.prepare (1, step.sampleRate);
        lfo.syncMode = step.syncMode;
        lfo.tempo = step.tempo;
        lfo.syncRate = step.syncRate;
        lfo.beatsPerWholeNote = step.beatsPerWholeNote;
        const auto rate = constant (step.rate);
        const auto samples = (std::size_t) (step.sampleRate * 3.5 / step.expectedHz);
        // Blocks of 256 samples, so the changed fields take effect from a block boundary in the
        // middle of a running LFO.
        const auto out = renderMono (lfo, samples, 256, { rate.data() });
        EXPECT_NEAR (measuredFrequency (out, step.sampleRate), step.expectedHz, step.expectedHz * 1e-3);
    }
}

// The free LFO starts its sine and triangle at -1, while the synced ones start at 0 rising. The
// saws and the square read the same in both modes. Each waveform is compared over one 2000-sample
// cycle.
TEST_F (LfoFixture, WaveformsAtQuarterPhases)
{
    // 1 Hz at 2000 Hz: a quarter cycle is 500 samples.
    struct Case { int waveform; float free[4]; float synced[4]; };
    const Case cases[] = {
        { Lfo::Waveform::sine, { -1.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, -1.0f } },
        { Lfo::Waveform::triangle, { -1.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, -1.0f } },
        { Lfo::Waveform::risingSaw, { -1.0f, -0.5f, 0.0f, 0.5f }, { -1.0f, -0.5f, 0.0f, 0.5f } },
        { Lfo::Waveform::fallingSaw, { 1.0f, 0.5f, 0.0f, -0.5f }, { 1.0f, 0.5f, 0.0f, -0.5f } },
        { Lfo::Waveform::square, { 1.0f, 1.0f, -1.0f, -1.0f }, { 1.0f, 1.0f, -1.0f, -1.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "waveform " << c.waveform);
        const auto rate = constant (1.0f);

        Lfo free (random);
        free.prepare (1, sampleRate);
        free.waveform = c.waveform;
        // At 1 Hz, 2000 samples are exactly one free cycle.
        const auto freeOut = renderMono (free, 2000, 512, { rate.data() });

        // 120 bpm, a cycle of 1/2 bar = 2 beats = 1 s.
        Lfo synced (random);
        synced.prepare (1, sampleRate);
        synced.waveform = c.waveform;
        synced.syncMode = Lfo::SyncMode::synced;
        synced.playing = true;
        synced.syncRate = 0.5f;
        // The synced LFO gets no rate input, because its frequency comes from the tempo and
        // syncRate alone.
        const auto syncedOut = renderMono (synced, 2000, 512, {});

        for (int q = 0; q < 4; ++q)
        {
            // The square is sampled just after each quarter, away from its step at one half.
            const std::size_t at = (std::size_t) q * 500 + (c.waveform == Lfo::Waveform::square ? 1 : 0);
            EXPECT_NEAR (freeOut[at], c.free[q], 1e-3f) << "free, quarter " << q;
            EXPECT_NEAR (syncedOut[at], c.synced[q], 1e-3f) << "synced, quarter " << q;
        }
    }
}

// A synced wave must be a function of song position alone: an LFO started later, with different
// block sizes and a free-running past, must match the earlier one sample by sample wherever both
// have run. Both LFOs get an offset input of 30.
TEST_F (LfoFixture, SyncedLfosStartedApartAgreeAtEqualSongPositions)
{
    for (int waveform = Lfo::Waveform::sine; waveform <= Lfo::Waveform::square; ++waveform)
    {
        SCOPED_TRACE (testing::Message() << "waveform " << waveform);
        // The second input slot carries 30 for every sample in both LFOs, so any offset it adds is
        // the same in both runs.
        const auto offset = constant (30.0f);

        auto makeSynced = [&] {
            auto synced = std::make_unique<Lfo> (random);
            synced->prepare (1, sampleRate);
            synced->waveform = waveform;
            synced->syncMode = Lfo::SyncMode::synced;
            synced->playing = true;
            synced->tempo = 133.0f;
            synced->syncRate = 3.0f / 8.0f;
            return synced;
        };

        // The first starts in the pre-roll, two beats before the song; the second 1234 samples
        // later, with other block sizes and an unrelated free-running history.
        auto early = makeSynced();
        early->beatPosition = -2.0;
        const auto earlyOut = renderMono (*early, 8000, 170, { nullptr, offset.data() });

        auto late = makeSynced();
        const auto rate = constant (5.0f);
        late->syncMode = Lfo::SyncMode::free;
        // 333 samples of free running at 5 Hz give this LFO a phase unrelated to the song before
        // it is switched to synced.
        renderMono (*late, 333, 333, { rate.data() });
        late->syncMode = Lfo::SyncMode::synced;
        // Its start is the early LFO's position 1234 samples on: 1234 × 133 / 120000 ≈ 1.368
        // beats, so it starts at about -0.632 beats.
        late->beatPosition = -2.0 + 1234.0 * 133.0 / (60.0 * sampleRate);
        const auto lateOut = renderMono (*late, 8000 - 1234, 229, { nullptr, offset.data() });

        for (std::size_t i = 0; i < lateOut.size(); ++i)
            ASSERT_NEAR (lateOut[i], earlyOut[i + 1234], 2e-3f) << "sample " << i;

        // The offset input must not push any waveform beyond ±1.
        const auto [low, high] = std::minmax_element (earlyOut.begin(), earlyOut.end());
        EXPECT_GE (*low, -1.0f);
        EXPECT_LE (*high, 1.0f);
    }
}

TEST_F (LfoFixture, PreRollPositionsWrapIntoTheCycle)
{
    // Before the song start the wave is the same as one or more whole cycles later.
    for (int waveform = Lfo::Waveform::sine; waveform <= Lfo::Waveform::square; ++waveform)
    {
        // Positions just before the song start, several beats before, and over a thousand beats
        // before.
        for (double position : { -0.1, -3.7, -1001.25 })
        {
            SCOPED_TRACE (testing::Message() << "waveform " << waveform << " at " << position);
            // With one beat per cycle, adding 2000 beats moves exactly 2000 whole cycles, so the
            // two renders must agree sample by sample.
            auto at = [&] (double start)
            {
                Lfo synced (random);
                synced.prepare (1, sampleRate);
                synced.waveform = waveform;
                synced.syncMode = Lfo::SyncMode::synced;
                synced.playing = true;
                synced.syncRate = 0.25f;   // one beat per cycle
                synced.beatPosition = start;
                return renderMono (synced, 600, 600, {});
            };
            const auto before = at (position);
            const auto after = at (position + 2000.0);
            for (std::size_t i = 0; i < before.size(); ++i)
            {
                ASSERT_GE (before[i], -1.0f);
                ASSERT_LE (before[i], 1.0f);
                // The square may differ only where its step falls between the two roundings.
                if (waveform != Lfo::Waveform::square || std::abs (after[i] - before[i]) < 1.0f)
                {
                    ASSERT_NEAR (before[i], after[i], 2e-3f) << "sample " << i;
                }
            }
        }
    }
}

// The random wave holds each value for half a cycle: 4 Hz free gives 500 samples per cycle, so a
// new value every 250. Synced, 1/4 of a whole note at 120 bpm is one beat, or 0.5 s, so a new
// value every 500.
TEST_F (LfoFixture, RandomWaveChangesExactlyTwicePerPeriod)
{
    struct Case { const char* what; int syncMode; std::size_t halfPeriod; };
    const Case cases[] = {
        // 4 Hz free: a new value every 250 samples.
        { "free", Lfo::SyncMode::free, 250 },
        // 1/4 bar at 120 bpm is 0.5 s: a new value every 500 samples.
        { "synced", Lfo::SyncMode::synced, 500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto render = [&] (std::uint32_t seed)
        {
            RandomSource source (seed);
            Lfo randomLfo (source);
            randomLfo.prepare (1, sampleRate);
            randomLfo.waveform = Lfo::Waveform::random;
            randomLfo.syncMode = c.syncMode;
            randomLfo.playing = true;
            randomLfo.syncRate = 0.25f;
            // Starting 0.1 beats into the song keeps the synced run off a window boundary. The
            // free run ignores the position.
            randomLfo.beatPosition = 0.1;
            const auto rate = constant (4.0f);
            // Twenty half periods in 300-sample blocks, a length neither half period divides, so
            // steps fall inside blocks as well as at their edges.
            return renderMono (randomLfo, 20 * c.halfPeriod, 300, { rate.data() });
        };

        const auto out = render (9);
        const auto changes = changePositions (out);
        // At least 18 steps are required out of about 20, allowing for the start and end of the
        // render falling partway through a half period.
        ASSERT_GE (changes.size(), 18u);
        for (std::size_t k = 1; k < changes.size(); ++k)
            EXPECT_NEAR ((double) (changes[k] - changes[k - 1]), (double) c.halfPeriod, 1.0);
        // No burst of values at the start: the first step holds for at most one half period.
        EXPECT_LE (changes.front(), c.halfPeriod);
        EXPECT_GE (*std::min_element (out.begin(), out.end()), -1.0f);
        EXPECT_LE (*std::max_element (out.begin(), out.end()), 1.0f);

        // Two renders with seed 9 must be identical, and a render with seed 10 must differ, so the
        // values come from the owner's source and from nothing else.
        EXPECT_EQ (render (9), out);   // the owner's seeded source makes renders repeatable
        EXPECT_NE (render (10), out);
    }
}

// While the host plays, the random wave takes a new value on the first sample whose song position
// (plus the sync offset) starts a new window of half a cycle, also before the song start.
TEST (Lfo, SyncedRandomWaveStepsOnTheSampleItsWindowStarts)
{
    // Seed 5, random waveform, synced mode and a playing host.
    SeededLfo seeded (5, Lfo::Waveform::random, Lfo::SyncMode::synced, true);
    auto& lfo = seeded.lfo;
    lfo.tempo = 133.0f;
    lfo.syncRate = 3.0f / 16.0f; // windows of 0.375 beats: about 338 samples
    // The LFO starts 1.3 beats before the song, so the first windows are pre-roll and their
    // positions are negative.
    lfo.beatPosition = -1.3;
    const auto offset = constant (30.0f);
    const LfoInputs inputs { nullptr, offset.data() };

    constexpr std::size_t total = 6000, block = 250;
    // Half of a cycle of 3/16 of a four-beat whole note: 0.75 / 2 = 0.375 beats.
    const double window = 3.0 / 16.0 * 4.0 * 0.5;
    // 133 / 120000 ≈ 0.00111 beats per sample, so a window lasts about 338 samples.
    const double beatsPerSample = 133.0 / (60.0 * sampleRate);
    std::vector<float> out (total);
    std::vector<std::size_t> expected;
    bool secondHalf = false;
    for (std::size_t start = 0; start < total; start += block)
    {
        for (std::size_t i = 0; i < block; ++i)
        {
            // The song position of sample i of this block, plus the offset of 30 taken as 0.3 of a
            // window, which is 0.1125 beats.
            const double position = lfo.beatPosition + (double) i * beatsPerSample + window * 30.0f * 0.01;
            // fmod keeps the sign of a negative pre-roll position, so adding one window folds the
            // result back into [0, window).
            double inWindow = std::fmod (position, window);
            if (inWindow < 0.0)
                inWindow += window;
            // The fraction is compared in float. A new window shows up as the fraction dropping
            // from above one half to one half or below, which happens once per window.
            const bool nowSecond = (float) (inWindow / window) > 0.5f;
            // secondHalf starts false, so the first sample of the render is never counted as a
            // step.
            if (secondHalf && ! nowSecond)
                expected.push_back (start + i);
            secondHalf = nowSecond;
        }
        // The render is given the same block-start position the prediction used, and only
        // afterwards is the position advanced.
        lfo.render (out.data() + start, block, 0, inputs, nullptr);
        lfo.beatPosition += (double) block * lfo.tempo / (60.0 * lfo.sampleRate);
    }

    // 6000 samples at about 338 per window give roughly 17 windows, so at least 15 steps must be
    // predicted.
    ASSERT_GE (expected.size(), 15u);
    // Steps must land on exactly the predicted samples, no later and no earlier.
    EXPECT_EQ (changePositions (out), expected);
}

// A 1 Hz rising saw climbs 2 / 2000 = 0.001 per sample. After a trigger at sample 300 it restarts
// from -1, so sample 999 is -1 + 699 × 0.001 = -0.301.
TEST_F (LfoFixture, TriggerRestartsThePhaseAtThatSample)
{
    const auto rate = constant (1.0f);
    std::vector<float> triggers (1000, 0.0f);
    triggers[300] = 1.0f;

    lfo.syncMode = Lfo::SyncMode::retriggered;
    lfo.waveform = Lfo::Waveform::risingSaw;
    // 777 samples without triggers leave the phase partway through a cycle before the triggered
    // block.
    renderMono (lfo, 777, 777, { rate.data() });   // somewhere inside the cycle
    const auto out = renderMono (lfo, 1000, 1000, { rate.data() }, triggers.data());
    const float step = 2.0f / (float) sampleRate;
    // Before the trigger the saw is still climbing one step per sample.
    EXPECT_NEAR (out[299] - out[298], step, 1e-5f);
    EXPECT_FLOAT_EQ (out[300], -1.0f);
    EXPECT_NEAR (out[301], -1.0f + step, 1e-5f);
    EXPECT_NEAR (out[999], -1.0f + 699 * step, 1e-4f);

    // Outside the retriggered mode the trigger is ignored.
    Lfo free (random);
    free.prepare (1, sampleRate);
    free.waveform = Lfo::Waveform::risingSaw;
    const auto freeOut = renderMono (free, 1000, 1000, { rate.data() }, triggers.data());
    // The free LFO ignores the trigger and is still on its first ramp from -1: at sample 300 it
    // reads -1 + 0.3 = -0.7.
    EXPECT_NEAR (freeOut[300], -1.0f + 300 * step, 1e-4f);

    // The random wave draws a new value at the trigger, then every half period (2 Hz here).
    const auto fasterRate = constant (2.0f);
    Lfo randomLfo (random);
    randomLfo.prepare (1, sampleRate);
    randomLfo.syncMode = Lfo::SyncMode::retriggered;
    randomLfo.waveform = Lfo::Waveform::random;
    const auto randomOut = renderMono (randomLfo, 1000, 1000, { fasterRate.data() }, triggers.data());
    const auto changes = changePositions (randomOut);
    // Exactly two steps in the 1000 samples: one at the trigger and one half a cycle after it.
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes[0], 300u);
    EXPECT_NEAR ((double) changes[1], 800.0, 1.0);
}

// A stereo-prepared rising saw is rendered for channels 0 and 1 in alternating blocks. Each
// channel gets its own stereo input, and the phase difference between the channels is read back
// from the samples.
TEST_F (LfoFixture, StereoPhaseShiftsOneChannel)
{
    const auto rate = constant (3.0f);
    const auto none = constant (0.0f);
    const auto half = constant (0.5f);
    const auto quarterBack = constant (-0.25f);

    struct Case { const char* what; const float* left; const float* right; float rightMinusLeft; };
    const Case cases[] = {
        { "no stereo input", nullptr, nullptr, 0.0f },
        { "right half a cycle ahead", none.data(), half.data(), 0.5f },
        { "left a quarter behind", quarterBack.data(), quarterBack.data(), 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lfo stereo (random);
        // Prepared for two channels, so channel 1 has its own state to render from.
        stereo.prepare (2, sampleRate);
        stereo.waveform = Lfo::Waveform::risingSaw;
        std::vector<float> left (900), right (900);
        // Four blocks of 225 samples; both channels render each block before the next one starts.
        for (std::size_t start = 0; start < 900; start += 225)
        {
            stereo.render (left.data() + start, 225, 0, { rate.data(), nullptr, c.left }, nullptr);
            stereo.render (right.data() + start, 225, 1, { rate.data(), nullptr, c.right }, nullptr);
        }
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            // Rising saw: value = 2 * phase - 1, so phases differ by half the value difference.
            float difference = (right[i] - left[i]) * 0.5f;
            // After this the phase difference lies in [0, 1).
            difference -= std::floor (difference);
            // The distance around the cycle, min(d, 1 - d), ignores which channel leads, so a
            // shift of -0.25 and one of +0.75 read the same.
            ASSERT_NEAR (std::min (difference, 1.0f - difference), std::min (c.rightMinusLeft, 1.0f - c.rightMinusLeft), 1e-4f)
                << "sample " << i;
        }
    }
}

TEST_F (LfoFixture, AmountScalesTheOutputSquaredOrLinearly)
{
    const auto rate = constant (2.0f);
    const auto amount = constant (50.0f);
    lfo.waveform = Lfo::Waveform::fallingSaw;
    const auto reference = renderMono (lfo, 200, 200, { rate.data() });

    for (bool squared : { true, false })
    {
        Lfo scaled (random);
        scaled.prepare (1, sampleRate);
        scaled.waveform = Lfo::Waveform::fallingSaw;
        scaled.squareAmount = squared;
        // The amount buffer goes in the fourth input slot, and the sync offset and stereo slots
        // are null.
        const auto out = renderMono (scaled, 200, 200, { rate.data(), nullptr, nullptr, amount.data() });
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ (out[i], reference[i] * (squared ? 0.25f : 0.5f));
    }
}

// At 4 Hz the square holds +1 for samples 0 to 249 and -1 for 250 to 499. With smoothing, no
// sample-to-sample step may reach 0.5 where an unsmoothed square jumps by 2, yet the wave must
// settle within 0.01 of each level before the next edge.
TEST_F (LfoFixture, SmoothingRoundsTheSquaresEdges)
{
    const auto rate = constant (4.0f);
    lfo.waveform = Lfo::Waveform::square;
    lfo.smoothOutput = true;
    const auto out = renderMono (lfo, 4000, 512, { rate.data() });
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < out.size(); ++i)
        largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
    EXPECT_LT (largestStep, 0.5f);
    EXPECT_NEAR (out[240], 1.0f, 0.01f);    // settled before the step at 250
    EXPECT_NEAR (out[490], -1.0f, 0.01f);
}

// After reset the LFO must reproduce its first 500 samples exactly, so reset clears the free phase
// that 821 samples of rendering had moved on.
TEST_F (LfoFixture, ResetRestartsTheFreePhase)
{
    const auto rate = constant (1.5f);
    lfo.waveform = Lfo::Waveform::risingSaw;
    const auto first = renderMono (lfo, 500, 500, { rate.data() });
    renderMono (lfo, 321, 321, { rate.data() });
    lfo.reset();
    EXPECT_EQ (renderMono (lfo, 500, 500, { rate.data() }), first);
}

// Skipping a block leaves the wave where rendering it would have: the next block is the same,
// the random wave's steps are the same, and skip returns the skipped block's first sample.
TEST (Lfo, SkippingABlockMovesOnAsRenderingItWould)
{
    // Each case runs twice: once rendering every block, and once skipping every block that starts
    // at a multiple of 500. Skipped blocks are zeroed in both runs, so only the blocks between
    // them and the first sample each skip returns are compared.
    const WaveCase cases[] = {
        { Lfo::Waveform::sine, Lfo::SyncMode::free, false },
        { Lfo::Waveform::triangle, Lfo::SyncMode::free, false },
        { Lfo::Waveform::square, Lfo::SyncMode::free, false },
        { Lfo::Waveform::random, Lfo::SyncMode::free, false },
        { Lfo::Waveform::fallingSaw, Lfo::SyncMode::synced, false },
        { Lfo::Waveform::sine, Lfo::SyncMode::synced, true },
        { Lfo::Waveform::random, Lfo::SyncMode::synced, true },
    };

    for (const auto& c : cases)
    {
        const auto run = [&c] (bool skipping) {
            SeededLfo seeded (7, c.waveform, c.syncMode, c.playing);
            auto& lfo = seeded.lfo;
            auto& random = seeded.random;
            const auto rate = constant (3.7f);
            const LfoInputs inputs { rate.data() };

            std::vector<float> out (2000), firsts;
            for (std::size_t start = 0; start < out.size(); start += 250)
            {
                float* block = out.data() + start;
                // Blocks 0, 2, 4 and 6 of the eight 250-sample blocks are skipped.
                if (skipping && start % 500 == 0)
                {
                    firsts.push_back (lfo.skip (250, inputs));
                    std::fill (block, block + 250, 0.0f);
                }
                else
                {
                    lfo.render (block, 250, 0, inputs, nullptr);
                    // In the rendering run the same blocks keep only their first sample, which
                    // goes to firsts, so both runs record the same things.
                    if (start % 500 == 0)
                    {
                        firsts.push_back (block[0]);
                        std::fill (block, block + 250, 0.0f);
                    }
                }
                // The song position advances by the same 250 samples whether the block was skipped
                // or rendered.
                lfo.beatPosition += 250.0 * lfo.tempo / (60.0 * sampleRate);
            }
            // Only the random wave draws while skipped; the others leave the source alone.
            if (c.waveform == Lfo::Waveform::random)
                out.push_back ((float) random.nextInt());
            return std::pair { out, firsts };
        };

        const auto rendered = run (false);
        const auto skipped = run (true);
        // The blocks rendered after skips, and the random source's state at the end, must match
        // exactly.
        EXPECT_EQ (skipped.first, rendered.first) << "waveform " << c.waveform << ", sync " << c.syncMode;
        for (std::size_t i = 0; i < rendered.second.size(); ++i)
            EXPECT_NEAR (skipped.second[i], rendered.second[i], 1.0e-6f) << "waveform " << c.waveform << ", block " << i;
    }
}

// A voice whose slots hear nothing moves its LFO on and writes the wave only when a listener
// turns up: the waves it writes, its first samples and the shared random sequence afterwards
// must be those of an LFO rendered throughout, whatever the waveform.
TEST (Lfo, MovingOnDrawsAndWritesAsRenderingWould)
{
    // The moving-on run repeats a three-block pattern: render, move on only, and move on then
    // write the wave with renderMovedOn. Every block has a trigger at its own sample 100, and the
    // wave is 23 Hz.
    const WaveCase cases[] = {
        { Lfo::Waveform::sine, Lfo::SyncMode::free, false },
        { Lfo::Waveform::random, Lfo::SyncMode::free, false },
        { Lfo::Waveform::square, Lfo::SyncMode::retriggered, false },
        { Lfo::Waveform::random, Lfo::SyncMode::retriggered, false },
        { Lfo::Waveform::triangle, Lfo::SyncMode::synced, true },
        { Lfo::Waveform::random, Lfo::SyncMode::synced, true },
    };
    enum class Block
    {
        render,
        moveOn,
        moveOnThenWrite
    };

    for (const auto& c : cases)
    {
        const auto run = [&c] (bool movingOn) {
            SeededLfo seeded (11, c.waveform, c.syncMode, c.playing);
            auto& lfo = seeded.lfo;
            auto& random = seeded.random;
            const auto rate = constant (23.0f);
            const LfoInputs inputs { rate.data() };
            auto triggers = constant (0.0f);
            // The trigger buffer is passed unshifted to every block, so each block has a trigger
            // at its sample 100.
            triggers[100] = 1.0f;

            std::vector<float> out (3000);
            for (std::size_t start = 0, b = 0; start < out.size(); start += 250, ++b)
            {
                float* block = out.data() + start;
                // Block numbers 0, 1 and 2 modulo 3 select render, moveOn and moveOnThenWrite in
                // turn.
                const auto kind = movingOn ? (Block) (b % 3) : Block::render;
                if (kind == Block::render)
                    lfo.render (block, 250, 0, inputs, triggers.data());
                else
                {
                    const float first = lfo.moveOn (250, inputs, triggers.data());
                    if (kind == Block::moveOnThenWrite)
                        lfo.renderMovedOn (block, 250);
                    else
                        std::fill (block, block + 250, 0.0f);
                    // The first sample returned by moveOn overwrites sample 0, so a block written
                    // by renderMovedOn is compared from sample 1 on, and its sample 0 checks what
                    // moveOn returned.
                    block[0] = first;
                }
                // The reference run keeps only the first sample of every block that the other run
                // moves on without writing, so both outputs line up.
                if (! movingOn && (Block) (b % 3) == Block::moveOn)
                    std::fill (block + 1, block + 250, 0.0f);
                lfo.beatPosition += 250.0 * lfo.tempo / (60.0 * sampleRate);
            }
            // Appended in every case, so a move-on that consumes the shared random sequence
            // differently from rendering fails the comparison.
            out.push_back ((float) random.nextInt());
            return out;
        };

        EXPECT_EQ (run (true), run (false)) << "waveform " << c.waveform << ", sync " << c.syncMode;
    }
}

// Owners that shape the wave themselves take the free phases instead of the rendered wave:
// block after block, each channel's phases must give what render's rising saw gives.
TEST (Lfo, FreePhasesGiveTheRenderedRisingSaw)
{
    // Twelve rounds of 173 samples for each of two channels at 37 Hz. Mapping each free phase p to
    // 2p - 1 must give bits identical to what render writes as a rising saw.
    const auto run = [] (bool phasesOnly) {
        SeededLfo seeded (5, Lfo::Waveform::risingSaw, Lfo::SyncMode::free, false);
        auto& lfo = seeded.lfo;
        // Prepared again for two channels after SeededLfo's mono prepare, so each channel can be
        // asked for its phases.
        lfo.prepare (2, sampleRate);
        const auto rate = constant (37.0f);
        const LfoInputs inputs { rate.data() };

        std::vector<float> out;
        for (int block = 0; block < 12; ++block)
            for (std::size_t channel = 0; channel < 2; ++channel)
            {
                std::vector<float> wave (173);
                if (phasesOnly)
                {
                    // freePhases is asked for the same length and channel render would be, and it
                    // moves the LFO on just as render does, since both runs must stay in step over
                    // the twelve blocks.
                    const float* phases = lfo.freePhases (wave.size(), channel, inputs);
                    for (std::size_t i = 0; i < wave.size(); ++i)
                        wave[i] = phases[i] * 2.0f - 1.0f;
                }
                else
                    lfo.render (wave.data(), wave.size(), channel, inputs, nullptr);
                out.insert (out.end(), wave.begin(), wave.end());
            }
        return out;
    };

    EXPECT_EQ (run (true), run (false));
}

// Each instruction set's unit ramps and shapes the whole batches of its width and hands the rest
// on: over blocks of lengths no batch width divides, with triggers inside them, at a slow and a
// fast rate, every set must write the baseline's bits for every waveform.
TEST (Lfo, EveryInstructionSetWritesTheSameWave)
{
    // Triggers at 37, at two adjacent samples 1290 and 1291, and at 2500, with blocks of 203
    // samples, so triggers fall inside batches and one block straddles both of the adjacent ones.
    constexpr std::size_t total = 3000;
    std::vector<float> triggers (total, 0.0f);
    for (const std::size_t at : { 37u, 1290u, 1291u, 2500u })
        triggers[at] = 1.0f;
    using Set = FmLaneKernel::InstructionSet;
    for (const int waveform : { Lfo::Waveform::sine, Lfo::Waveform::triangle, Lfo::Waveform::risingSaw,
                                Lfo::Waveform::fallingSaw, Lfo::Waveform::square })
        for (const int syncMode : { Lfo::SyncMode::free, Lfo::SyncMode::retriggered })
            for (const float rate : { 3.7f, 79.0f })
            {
                SCOPED_TRACE (testing::Message() << "waveform " << waveform << ", mode " << syncMode << ", rate " << rate);
                const auto rates = constant (rate);
                // Default-constructed inputs with only the rate set.
                LfoInputs inputs;
                inputs.rate = rates.data();
                std::vector<std::vector<float>> waves;
                // Each set builds a fresh LFO with seed 7; a set the machine cannot run is refused
                // by chooseInstructionSet and left out.
                for (const auto set : { Set::portable, Set::avx2, Set::avx512 })
                {
                    SeededLfo seeded (7, waveform, syncMode, false);
                    if (! seeded.lfo.chooseInstructionSet (set))
                        continue;
                    waves.push_back (renderMono (seeded.lfo, total, 203, inputs, triggers.data()));
                }
                for (std::size_t k = 1; k < waves.size(); ++k)
                {
                    // Every set's output must match the first set that ran, byte for byte, not
                    // merely to within a tolerance.
                    EXPECT_EQ (std::memcmp (waves[0].data(), waves[k].data(), total * sizeof (float)), 0) << "set " << k;
                }
            }
}
