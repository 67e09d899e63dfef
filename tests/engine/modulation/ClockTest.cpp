#include "engine/modulation/Clock.h"
#include "engine/modulation/SyncStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace
{
    // A SyncStage with no settings of its own, to drive the clock as the kernel does.
    struct PlainStage : SyncStage
    {
        std::vector<std::pair<int, float>> applied;

    protected:
        void applySetting (int index, float value) override { applied.emplace_back (index, value); }
    };

    HostTransport transportAt (double bpm, double ppq, bool playing)
    {
        HostTransport t;
        t.bpm = bpm;
        t.ppqPosition = ppq;
        t.isPlaying = playing;
        return t;
    }

    // At 44.1 kHz, synced in eighths of a beat or free-running in steps of 37.3 ms.
    void prepareEighths (PlainStage& stage, bool synced)
    {
        stage.prepare (44100.0);
        stage.clock.synced = synced;
        stage.clock.stepsPerBeat = 8.0;
        stage.clock.freeRateMs = 37.3f;
    }

    std::vector<long> pulsePositions (const std::vector<float>& gate, long base = 0)
    {
        std::vector<long> positions;
        for (std::size_t i = 0; i < gate.size(); ++i)
            if (gate[i] != 0.0f)
                positions.push_back (base + (long) i);
        return positions;
    }

    // Renders `hostBlocks` host blocks of 4096 samples from ppq 0 on, each given to the stage
    // whole or cut into random sub-blocks, with the transport handed over before every call.
    // The clock only moves on through the blocks listed in `movedOn`.
    std::vector<long> renderSong (PlainStage& stage, double bpm, int hostBlocks, std::mt19937* splitter,
                                  const std::set<int>& movedOn = {})
    {
        constexpr int hostBlock = 4096;
        std::vector<long> pulses;
        std::vector<float> gate (hostBlock);

        for (int block = 0; block < hostBlocks; ++block)
        {
            const double ppq = (double) block * hostBlock * bpm / 60.0 / stage.sampleRate;
            int offset = 0;
            while (offset < hostBlock)
            {
                int length = hostBlock - offset;
                if (splitter != nullptr)
                    length = std::min (length, std::uniform_int_distribution<int> (1, 700) (*splitter));

                stage.setTransport (transportAt (bpm, ppq, true), true);
                if (movedOn.count (block) != 0)
                {
                    stage.clock.moveOn (length, offset);
                    std::fill_n (gate.data() + offset, length, 0.0f);
                }
                else
                    stage.clock.renderGate (gate.data() + offset, length, offset);
                offset += length;
            }
            for (auto p : pulsePositions (gate, (long) block * hostBlock))
                pulses.push_back (p);
        }
        return pulses;
    }
}

TEST (Clock, PulseIntervals)
{
    struct Case
    {
        const char* name;
        bool synced;
        double bpm;
        double sampleRate;
        double stepsPerBeat;
        float freeRateMs;
        std::set<long> intervals;
    };

    const Case cases[] = {
        { "synced sixteenths at 120 bpm, 44.1 kHz", true, 120.0, 44100.0, 4.0, 250.0f, { 5512, 5513 } },
        { "synced eighth triplets at 120 bpm, 48 kHz", true, 120.0, 48000.0, 3.0, 250.0f, { 8000 } },
        { "synced quarters at 90 bpm, 44.1 kHz", true, 90.0, 44100.0, 1.0, 250.0f, { 29400 } },
        { "free 250 ms at 48 kHz", false, 120.0, 48000.0, 4.0, 250.0f, { 12000 } },
        { "free 20 ms at 44.1 kHz", false, 120.0, 44100.0, 4.0, 20.0f, { 882 } },
        { "free 0.01 ms truncates to one sample", false, 120.0, 44100.0, 4.0, 0.01f, { 1 } },
        { "free 0 ms still pulses every sample", false, 120.0, 44100.0, 4.0, 0.0f, { 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlainStage stage;
        stage.prepare (c.sampleRate);
        stage.clock.synced = c.synced;
        stage.clock.stepsPerBeat = c.stepsPerBeat;
        stage.clock.freeRateMs = c.freeRateMs;

        const auto pulses = renderSong (stage, c.bpm, 40, nullptr);
        ASSERT_GE (pulses.size(), 3u);
        EXPECT_EQ (pulses.front(), 0) << "a song starting on a step boundary pulses on its first sample";

        // A step's pulse falls on the sample that reaches its boundary, the song's start
        // excepted, which pulses on sample 0: the first interval of a synced clock may be one
        // sample short.
        std::set<long> seen;
        for (std::size_t i = 2; i < pulses.size(); ++i)
            seen.insert (pulses[i] - pulses[i - 1]);
        EXPECT_EQ (seen, c.intervals);
    }
}

TEST (Clock, SplittingABlockNeverMovesAPulse)
{
    for (const bool synced : { true, false })
    {
        for (const double bpm : { 120.0, 133.7, 87.0 })
        {
            SCOPED_TRACE (testing::Message() << (synced ? "synced" : "free") << " at " << bpm << " bpm");
            std::mt19937 splitter (1234);

            PlainStage whole, split;
            for (auto* stage : { &whole, &split })
                prepareEighths (*stage, synced);

            const auto expected = renderSong (whole, bpm, 12, nullptr);
            EXPECT_GT (expected.size(), 10u);
            EXPECT_EQ (renderSong (split, bpm, 12, &splitter), expected);
        }
    }
}

TEST (Clock, MovingOnWithoutAGateKeepsEveryLaterPulse)
{
    // Blocks where the owner does not use the pulses: the clock moves on as if it rendered them
    // and every later pulse falls where it would.
    constexpr int hostBlock = 4096;
    const std::set<int> movedOn { 2, 3, 4, 7 };
    for (const bool synced : { true, false })
    {
        for (const double bpm : { 120.0, 133.7 })
        {
            SCOPED_TRACE (testing::Message() << (synced ? "synced" : "free") << " at " << bpm << " bpm");
            std::mt19937 splitter (99);

            PlainStage rendered, moved;
            for (auto* stage : { &rendered, &moved })
                prepareEighths (*stage, synced);

            auto expected = renderSong (rendered, bpm, 12, nullptr);
            std::erase_if (expected, [&movedOn] (long p) { return movedOn.count ((int) (p / hostBlock)) != 0; });
            EXPECT_GT (expected.size(), 10u);
            EXPECT_EQ (renderSong (moved, bpm, 12, &splitter, movedOn), expected);
        }
    }
}

TEST (Clock, PulsesOnlyWhileTheHostPlays)
{
    PlainStage stage;
    stage.prepare (48000.0);   // 120 bpm, 4 steps per beat: a step every 6000 samples
    std::vector<float> gate (4096);

    auto render = [&] (double ppq, bool playing)
    {
        stage.setTransport (transportAt (120.0, ppq, playing), playing);
        stage.clock.renderGate (gate.data(), (int) gate.size(), 0);
        return pulsePositions (gate);
    };

    EXPECT_EQ (render (0.0, true), (std::vector<long> { 0 }));

    // Stopped across the boundary at 0.25 beats (3000 samples on): nothing, and nothing left
    // over for later.
    EXPECT_TRUE (render (0.125, false).empty());
    EXPECT_FALSE (stage.clock.pending);
    EXPECT_TRUE (render (0.3, false).empty());

    // Starting inside a step waits for the next boundary: 0.5 beats, 2400 samples after 0.4.
    EXPECT_EQ (render (0.4, true), (std::vector<long> { 2399 }));

    // Restarting exactly on a boundary pulses at once even though that tick was seen before.
    stage.setTransport (transportAt (120.0, 0.0, false), false);
    EXPECT_EQ (render (0.0, true), (std::vector<long> { 0 }));
}

TEST (Clock, FreePeriodShortenedBelowTheCountStillWraps)
{
    Clock clock;
    clock.prepare (1, 1000.0);
    clock.synced = false;
    clock.freeRateMs = 100.0f;
    std::vector<float> gate (50);
    clock.renderGate (gate.data(), 50, 0);
    ASSERT_EQ (clock.sampleCounter, 50);

    clock.freeRateMs = 10.0f;
    clock.renderGate (gate.data(), 50, 0);
    EXPECT_EQ (pulsePositions (gate), (std::vector<long> { 1, 11, 21, 31, 41 }));
}

TEST (SyncStage, UnusableTempoKeepsTheLastOne)
{
    PlainStage stage;
    stage.prepare (44100.0);

    stage.setTransport (transportAt (140.0, 0.0, true), true);
    for (const double bad : { 0.0, -20.0, std::nan (""), HUGE_VAL })
    {
        stage.setTransport (transportAt (bad, 0.0, true), true);
        EXPECT_EQ (stage.tempo, 140.0);
        EXPECT_EQ (stage.clock.tempo, 140.0);
    }

    // A song position the host cannot state counts as the start rather than poisoning ticks.
    std::vector<float> gate (64);
    stage.setTransport (transportAt (140.0, std::nan (""), true), true);
    stage.clock.renderGate (gate.data(), 64, 0);
    EXPECT_EQ (pulsePositions (gate), (std::vector<long> { 0 }));
}

TEST (SyncStage, SettingMapRoutesOnlyMappedIds)
{
    PlainStage stage;
    stage.mapSetting (23, 0);
    stage.mapSetting (29, 4);

    stage.setParameter (29, 3.0f);
    stage.setParameter (24, 1.0f);
    stage.setParameter (23, 2.0f);

    EXPECT_EQ (stage.applied, (std::vector<std::pair<int, float>> { { 4, 3.0f }, { 0, 2.0f } }));
}
