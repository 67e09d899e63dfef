#include "engine/blocks/ADSR.h"
#include "engine/blocks/WorkBuffer.h"
#include "engine/core/RandomSource.h"

#include "tests/support/EngineBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

using KeltroDSP::ADSR;

namespace
{
    // Input signals for a whole run and the envelope's rendering of them in blocks.
    struct EnvelopeRun
    {
        explicit EnvelopeRun (std::size_t length, float peakLevel = 1.0f)
            : gate (length, 0.0f), peak (length, peakLevel), retrigger (length, 0.0f)
        {
        }

        void hold (std::size_t from, std::size_t to) { std::fill (gate.begin() + (long) from, gate.begin() + (long) to, 1.0f); }

        std::vector<float> render (ADSR& envelope, const ADSRParameters& parameters, std::size_t blockSize = WorkBuffer::capacity) const
        {
            std::vector<float> out (gate.size());
            for (std::size_t start = 0; start < out.size(); start += blockSize)
            {
                const auto n = std::min (blockSize, out.size() - start);
                envelope.render (out.data() + start, n, gate.data() + start, peak.data() + start, retrigger.data() + start, parameters);
            }
            return out;
        }

        std::vector<float> gate, peak, retrigger;
    };

    ADSRParameters times (float attack, float decay, float sustain, float release)
    {
        ADSRParameters p;
        p.attack.setConstant (attack);
        p.decay.setConstant (decay);
        p.sustain.setConstant (sustain);
        p.release.setConstant (release);
        return p;
    }

    std::size_t firstIndexAtOrBelow (const std::vector<float>& x, std::size_t from, float level)
    {
        for (std::size_t i = from; i < x.size(); ++i)
            if (x[i] <= level)
                return i;
        return x.size();
    }

    long segmentSamples (float ms, double sampleRate)
    {
        return (long) std::ceil (ms * sampleRate / 1000.0);
    }

    // Blocks in which no stage changes work their stage out in closed form, the others step by
    // step: the two agree to float rounding, and fall silent on the same sample.
    void expectSameEnvelope (const std::vector<float>& actual, const std::vector<float>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i)
        {
            ASSERT_NEAR (actual[i], expected[i], 1.0e-6f) << "sample " << i;
            ASSERT_EQ (actual[i] == 0.0f, expected[i] == 0.0f) << "sample " << i;
        }
    }
}

// Attack, decay, sustain and release timing across sample rates. The output is the squared level,
// one sample late.
TEST (ADSR, SegmentTimesAndLevelsAcrossSampleRates)
{
    struct Case
    {
        float attack, decay, sustain, release, peak;
    };
    const Case cases[] = {
        { 10.0f, 50.0f, 0.5f, 100.0f, 0.8f },
        { 2.5f, 200.0f, 0.85f, 30.0f, 1.0f },
        { 0.0f, 20.0f, 0.3f, 0.0f, 0.6f },
        { 333.0f, 5.0f, 0.0f, 1000.0f, 0.5f },
    };

    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << sampleRate << " Hz, attack " << c.attack << ", decay " << c.decay);
            const long attackSamples = c.attack == 0.0f ? 1 : segmentSamples (c.attack, sampleRate);
            const long decaySamples = segmentSamples (c.decay, sampleRate);
            const auto noteOff = (std::size_t) (attackSamples + 25 * decaySamples);
            const long releaseSamples = c.release == 0.0f ? 1 : segmentSamples (c.release, sampleRate);

            EnvelopeRun run (noteOff + (std::size_t) releaseSamples + 100, c.peak);
            run.hold (0, noteOff);
            ADSR envelope;
            envelope.prepare (1, sampleRate);
            const auto out = run.render (envelope, times (c.attack, c.decay, c.sustain, c.release));

            EXPECT_EQ (out[0], 0.0f);
            const auto peakAt = (long) (std::find (out.begin(), out.end(), c.peak * c.peak) - out.begin());
            EXPECT_NEAR (peakAt, attackSamples, 1);
            EXPECT_LE (*std::max_element (out.begin(), out.end()), c.peak * c.peak);

            // Exponential decay: after the decay time about 1/e of the way to the sustain level is left.
            const float s = c.sustain * c.peak;
            const float left = (std::sqrt (out[(std::size_t) (peakAt + decaySamples)]) - s) / (c.peak - s);
            EXPECT_NEAR (left, std::exp (-1.0f), 0.01f);

            EXPECT_NEAR (out[noteOff], s * s, 1.0e-5f);

            // Linear release from the sustain level to exactly 0 within the release time.
            const auto silentAt = (long) firstIndexAtOrBelow (out, noteOff, 0.0f);
            if (s > 0.0f)
            {
                EXPECT_NEAR (silentAt - (long) noteOff, releaseSamples, 1);
            }
            EXPECT_TRUE (std::all_of (out.begin() + silentAt, out.end(), [] (float x) { return x == 0.0f; }));
            EXPECT_EQ (envelope.level, 0.0f);
        }
    }
}

// The slowest settings: per-sample steps far below the level's own size must still add up.
TEST (ADSR, LongSegmentsKeepTheirTimesAndSettleOnTheSustainLevel)
{
    constexpr double sampleRate = 96000.0;
    constexpr float time = 16000.0f;
    const long segment = segmentSamples (time, sampleRate);

    ADSR envelope;
    envelope.prepare (1, sampleRate);
    const auto parameters = times (time, time, 0.85f, time);
    constexpr long block = (long) WorkBuffer::capacity;
    const std::vector<float> held (block, 1.0f), released (block, 0.0f), zeros (block, 0.0f);
    std::vector<float> out (block);

    // Runs until `done` holds for an output sample; returns that sample's index.
    long position = 0;
    auto runUntil = [&] (const std::vector<float>& gate, long limit, auto done) {
        for (const long start = position; position - start < limit; position += block)
        {
            envelope.render (out.data(), block, gate.data(), held.data(), zeros.data(), parameters);
            for (long i = 0; i < block; ++i)
                if (done (out[(std::size_t) i]))
                    return position + i;
        }
        return -1L;
    };

    EXPECT_NEAR (runUntil (held, 2 * segment, [] (float x) { return x == 1.0f; }), segment, 1);

    // Eight decay times later the level is within e^-8 of the way from the peak to the sustain level.
    runUntil (held, 8 * segment, [] (float) { return false; });
    EXPECT_NEAR (envelope.level, 0.85, 0.15 * std::exp (-8.0) * 1.05);

    const long noteOff = position;
    EXPECT_NEAR (runUntil (released, 2 * segment, [] (float x) { return x == 0.0f; }) - noteOff, segment, 1);
}

TEST (ADSR, IdleEnvelopeOutputsExactZero)
{
    ADSR envelope;
    envelope.prepare (1, 48000.0);
    EnvelopeRun run (1000);
    const auto out = run.render (envelope, times (5.0f, 50.0f, 0.5f, 50.0f));
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f; }));
}

TEST (ADSR, NoteOffDuringAttackReleasesFromTheLevelReachedOverTheFullReleaseTime)
{
    constexpr double sampleRate = 48000.0;
    EnvelopeRun run (3000);
    run.hold (0, 240); // half of a 10 ms attack
    ADSR envelope;
    envelope.prepare (1, sampleRate);
    const auto out = run.render (envelope, times (10.0f, 100.0f, 0.5f, 20.0f));

    EXPECT_NEAR (std::sqrt (out[240]), 0.5f, 0.01f);
    EXPECT_NEAR ((long) firstIndexAtOrBelow (out, 240, 0.0f) - 240, segmentSamples (20.0f, sampleRate), 1);
}

TEST (ADSR, RetriggerRestartsTheAttackFromThePresentLevelOnlyWhenEnabled)
{
    constexpr double sampleRate = 48000.0;
    const auto parameters = times (10.0f, 1.0f, 0.25f, 50.0f);

    for (bool enabled : { false, true })
    {
        EnvelopeRun run (2000);
        run.hold (0, 2000);
        run.retrigger[1000] = 1.0f;
        ADSR envelope;
        envelope.prepare (1, sampleRate);
        envelope.retriggerEnabled = enabled;
        const auto out = run.render (envelope, parameters);

        EXPECT_NEAR (out[1000], 0.25f * 0.25f, 1.0e-4f);
        if (! enabled)
        {
            EXPECT_NEAR (out[1999], 0.25f * 0.25f, 1.0e-4f);
            continue;
        }
        // No drop towards 0: the new attack rises from the sustain level, 3/4 of a full attack away.
        EXPECT_GT (out[1001], out[1000]);
        const auto peakAt = (long) (std::find (out.begin() + 1000, out.end(), 1.0f) - out.begin());
        EXPECT_NEAR (peakAt - 1000, segmentSamples (7.5f, sampleRate), 1);
    }

    // A level above the new peak holds until the note ends or starts again.
    EnvelopeRun run (600);
    run.hold (0, 600);
    std::fill (run.peak.begin() + 300, run.peak.end(), 0.2f);
    run.retrigger[300] = 1.0f;
    ADSR envelope;
    envelope.prepare (1, sampleRate);
    envelope.retriggerEnabled = true;
    const auto out = run.render (envelope, times (0.0f, 1000.0f, 1.0f, 50.0f));
    EXPECT_EQ (out[301], 1.0f);
    EXPECT_EQ (out[599], 1.0f);
}

// The decay is an approach to the sustain level from either side: a rising peak pulls the level up.
TEST (ADSR, DecayPullsALevelBelowSustainUpWithoutCrossing)
{
    EnvelopeRun run (20000, 0.5f);
    run.hold (0, 20000);
    std::fill (run.peak.begin() + 5000, run.peak.end(), 1.0f);
    ADSR envelope;
    envelope.prepare (1, 48000.0);
    const auto out = run.render (envelope, times (1.0f, 10.0f, 0.8f, 10.0f));

    EXPECT_NEAR (out[4999], 0.4f * 0.4f, 1.0e-5f);
    EXPECT_NEAR (std::sqrt (out[5000 + 480]) - 0.8f, (0.4f - 0.8f) * std::exp (-1.0f), 0.005f);
    EXPECT_NEAR (out[19999], 0.8f * 0.8f, 1.0e-5f);
    EXPECT_TRUE (std::is_sorted (out.begin() + 5000, out.end()));
}

TEST (ADSR, AttackTimeIsLatchedForTheHeldNote)
{
    constexpr double sampleRate = 48000.0;
    EnvelopeRun run (8192);
    run.hold (0, 4096);
    run.hold (6000, 8192);
    ADSR envelope;
    envelope.prepare (1, sampleRate);

    auto parameters = times (10.0f, 100.0f, 1.0f, 1.0f);
    std::vector<float> out (8192);
    // The attack time changes in the second call of the held note; it applies from the next note.
    for (std::size_t start = 0; start < out.size(); start += 256)
    {
        if (start == 256)
            parameters.attack.setConstant (1.0f);
        envelope.render (out.data() + start, 256, run.gate.data() + start, run.peak.data() + start, run.retrigger.data() + start, parameters);
    }

    EXPECT_NEAR (std::find (out.begin(), out.end(), 1.0f) - out.begin(), segmentSamples (10.0f, sampleRate), 1);
    EXPECT_NEAR (std::find (out.begin() + 6000, out.end(), 1.0f) - out.begin() - 6000, segmentSamples (1.0f, sampleRate), 1);
}

TEST (ADSR, FastReleaseFallsByPeakOver128PerSampleAndIgnoresTheGate)
{
    EnvelopeRun run (400);
    run.hold (0, 150);
    ADSR envelope;
    envelope.prepare (1, 44100.0);
    const auto parameters = times (0.0f, 1000.0f, 1.0f, 10000.0f);

    std::vector<float> out (400);
    envelope.render (out.data(), 100, run.gate.data(), run.peak.data(), run.retrigger.data(), parameters);
    envelope.stage = ADSR::fastReleaseStage;
    forEachEngineBlock (300, [&] (std::size_t start, std::size_t count) {
        const auto at = 100 + start;
        envelope.render (out.data() + at, count, run.gate.data() + at, run.peak.data() + at, run.retrigger.data() + at, parameters);
    });

    EXPECT_EQ (out[100], 1.0f);
    EXPECT_NEAR (std::sqrt (out[164]), 0.5f, 1.0e-4f);
    EXPECT_NEAR (firstIndexAtOrBelow (out, 100, 0.0f), 228, 1);
    EXPECT_EQ (envelope.stage, ADSR::fastReleaseStage);
}

// Per-sample time buffers give the times constants give, and never go below 0.01 ms.
TEST (ADSR, TimeBuffersMatchConstantsAndClampToTheMinimumTime)
{
    constexpr double sampleRate = 44100.0;
    EnvelopeRun run (6000);
    run.hold (0, 3000);

    struct Case
    {
        float decay, release;
        long releaseSamples;
    };
    for (const Case& c : { Case { 20.0f, 30.0f, segmentSamples (30.0f, sampleRate) }, Case { -5.0f, -5.0f, 1 } })
    {
        const std::vector<float> decay (6000, c.decay), release (6000, c.release);
        auto buffered = times (1.0f, 0.0f, 0.5f, 0.0f);
        buffered.decay.setBuffer (decay.data());
        buffered.release.setBuffer (release.data());

        ADSR fromBuffers, fromConstants;
        fromBuffers.prepare (1, sampleRate);
        fromConstants.prepare (1, sampleRate);
        const auto a = run.render (fromBuffers, buffered);
        const auto b = run.render (fromConstants, times (1.0f, c.decay, 0.5f, c.release));

        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], 1.0e-5f) << "decay " << c.decay << " sample " << i;
        EXPECT_NEAR ((long) firstIndexAtOrBelow (a, 3000, 0.0f) - 3000, c.releaseSamples, 1);
    }
}

// A time that holds from block to block is converted once, and the decay's shape worked out
// once, and both kept: a new time, or the same time at a new sample rate, must give exactly what
// an envelope that never saw the old one gives.
TEST (ADSR, HeldTimesFollowNewValuesAndSampleRates)
{
    struct Case
    {
        double rateBefore;
        float decayBefore, releaseBefore;
        double rateAfter;
        float decayAfter, releaseAfter;
    };
    const Case cases[] { { 48000.0, 300.0f, 80.0f, 48000.0, 40.0f, 500.0f },
                         { 48000.0, 300.0f, 80.0f, 96000.0, 300.0f, 80.0f },
                         { 44100.0, 30.0f, 30.0f, 44100.0, 30.0f, 31.0f } };
    constexpr std::size_t block = 256;
    for (const auto& c : cases)
    {
        // Held into its decay for two blocks, then released for two.
        EnvelopeRun run (4 * block, 0.9f);
        run.hold (0, 2 * block);
        const auto settings = [] (const std::vector<float>& decay, const std::vector<float>& release) {
            auto p = times (1.0f, 0.0f, 0.4f, 0.0f);
            p.decay.setBuffer (decay.data(), true);
            p.release.setBuffer (release.data(), true);
            return p;
        };
        const std::vector<float> decayBefore (block, c.decayBefore), releaseBefore (block, c.releaseBefore);
        const std::vector<float> decayAfter (block, c.decayAfter), releaseAfter (block, c.releaseAfter);

        for (const std::size_t start : { (std::size_t) block / 2, 2 * block + 16 })
        {
            SCOPED_TRACE (::testing::Message() << c.rateBefore << " Hz, " << c.decayBefore << " ms to " << c.rateAfter << " Hz, "
                                               << c.decayAfter << " ms, from sample " << start);
            ADSR kept;
            kept.prepare (1, c.rateBefore);
            std::vector<float> out (block);
            // In blocks of at most 16 samples to `start`, so each holds a steady stage.
            for (std::size_t i = 0; i < start; i += 16)
            {
                const auto n = std::min<std::size_t> (16, start - i);
                kept.render (out.data(), n, run.gate.data() + i, run.peak.data() + i, run.retrigger.data() + i,
                             settings (decayBefore, releaseBefore));
            }

            ADSR fresh;
            fresh.prepare (1, c.rateAfter);
            if (c.rateAfter != c.rateBefore)
            {
                const double level = kept.level;
                kept.prepare (1, c.rateAfter);
                kept.level = level;
            }
            fresh.stage = kept.stage;
            fresh.level = kept.level;
            fresh.previousGateOn = kept.previousGateOn;
            fresh.releaseStartLevel = kept.releaseStartLevel;
            fresh.latchedAttackTime = kept.latchedAttackTime;

            std::vector<float> expected (block);
            kept.render (out.data(), 64, run.gate.data() + start, run.peak.data() + start, run.retrigger.data() + start,
                         settings (decayAfter, releaseAfter));
            fresh.render (expected.data(), 64, run.gate.data() + start, run.peak.data() + start, run.retrigger.data() + start,
                          settings (decayAfter, releaseAfter));
            EXPECT_EQ (out, expected);
            EXPECT_EQ (kept.level, fresh.level);
        }
    }
}

TEST (ADSR, RandomSplitsRenderTheSameEnvelope)
{
    EnvelopeRun run (4096, 0.9f);
    run.hold (10, 1500);
    run.hold (1600, 3000);
    run.retrigger[2200] = 1.0f;
    const auto parameters = times (8.0f, 30.0f, 0.6f, 15.0f);

    ADSR whole;
    whole.prepare (1, 48000.0);
    whole.retriggerEnabled = true;
    const auto expected = run.render (whole, parameters);

    RandomSource random (3);
    ADSR split;
    split.prepare (1, 48000.0);
    split.retriggerEnabled = true;
    std::vector<float> out (4096);
    for (std::size_t start = 0; start < out.size();)
    {
        const auto n = std::min<std::size_t> (out.size() - start, 1 + (std::size_t) random.nextInt() % WorkBuffer::capacity);
        split.render (out.data() + start, n, run.gate.data() + start, run.peak.data() + start, run.retrigger.data() + start, parameters);
        start += n;
    }
    expectSameEnvelope (out, expected);
}

// Envelopes rendered side by side in short blocks, where most blocks run their steady stages
// in closed form, give what each gives alone from its per-sample stage machine (blocks with a
// gate change in them), in every stage: attack, a decay from above and from below the sustain
// level, release, fast release and idle, with rates that hold and rates that move. At a low
// sample rate, so that two engine blocks hold all of it.
TEST (ADSR, EnvelopesRenderedTogetherMatchEachRenderedAlone)
{
    constexpr double sampleRate = 4000.0;
    constexpr std::size_t length = 2 * WorkBuffer::capacity;
    constexpr std::size_t fastReleaseStart = WorkBuffer::capacity;
    EnvelopeRun run (length, 0.8f);
    run.hold (8, fastReleaseStart + 36);

    std::vector<float> decayRamp (length), releaseRamp (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        decayRamp[i] = 20.0f + 0.12f * (float) i;
        releaseRamp[i] = 40.0f - 0.06f * (float) i;
    }
    std::vector<ADSRParameters> settings { times (2.0f, 10.0f, 0.5f, 20.0f), times (0.0f, 40.0f, 1.0f, 5.0f),
                                           times (30.0f, 5.0f, 0.0f, 60.0f), times (5.0f, 0.0f, 0.7f, 0.0f),
                                           times (1.0f, 15.0f, 0.3f, 10.0f), times (3.0f, 25.0f, 0.9f, 30.0f),
                                           times (4.0f, 20.0f, 0.4f, 40.0f) };
    settings[5].decay.setBuffer (decayRamp.data());
    settings[6].release.setBuffer (releaseRamp.data());

    // std::deque keeps the envelopes in place: they cannot be copied or moved.
    std::deque<ADSR> alone (settings.size()), together (settings.size());
    for (auto* envelopes : { &alone, &together })
    {
        for (std::size_t k = 0; k < settings.size(); ++k)
        {
            (*envelopes)[k].prepare (1, sampleRate);
            (*envelopes)[k].level = k == 1 ? 0.9 : 0.0; // one starts above its peak
        }
    }

    std::vector<std::vector<float>> aloneOut (settings.size(), std::vector<float> (length));
    std::vector<std::vector<float>> togetherOut = aloneOut;
    const auto from = [&settings] (std::size_t k, std::size_t start)
    {
        auto parameters = settings[k];
        for (auto* slot : { &parameters.decay, &parameters.release })
            if (slot->useBuffer)
                slot->setBuffer (slot->buffer + start);
        return parameters;
    };

    // Alone: two blocks, each with a gate change in it.
    for (const auto& [start, end] : { std::pair<std::size_t, std::size_t> { 0, fastReleaseStart }, { fastReleaseStart, length } })
    {
        if (start == fastReleaseStart)
            alone[4].stage = ADSR::fastReleaseStage;
        for (std::size_t k = 0; k < settings.size(); ++k)
            alone[k].render (aloneOut[k].data() + start, end - start, run.gate.data() + start, run.peak.data() + start,
                             run.retrigger.data() + start, from (k, start));
    }

    constexpr std::size_t block = 32;
    for (std::size_t start = 0; start < length; start += block)
    {
        if (start == fastReleaseStart)
            together[4].stage = ADSR::fastReleaseStage;
        std::vector<ADSR::Job> jobs;
        for (std::size_t k = 0; k < settings.size(); ++k)
            jobs.push_back ({ &together[k], togetherOut[k].data() + start, run.peak.data() + start, from (k, start), false, 0.0f });
        ADSR::renderTogether (jobs.data(), jobs.size(), block, run.gate.data() + start, run.retrigger.data() + start);
    }

    for (std::size_t k = 0; k < settings.size(); ++k)
    {
        SCOPED_TRACE (k);
        expectSameEnvelope (togetherOut[k], aloneOut[k]);
        EXPECT_NEAR (together[k].level, alone[k].level, 1.0e-6);
        EXPECT_EQ (together[k].stage, alone[k].stage);
    }
}

// An envelope nobody listens to is only moved on (no output): once heard again, in any stage,
// it gives what it would have given had it rendered all along.
TEST (ADSR, EnvelopeMovedOnWithoutOutputMatchesOneRenderedThroughout)
{
    constexpr std::size_t length = 6144;
    constexpr std::size_t block = 256;
    EnvelopeRun run (length, 0.7f);
    run.hold (300, 2600);
    run.hold (4000, 5000);
    const auto parameters = times (12.0f, 30.0f, 0.4f, 25.0f);

    ADSR rendered;
    rendered.prepare (1, 48000.0);
    const auto expected = run.render (rendered, parameters, block);

    // Heard from the first sample of the block starting at `heardFrom` on.
    for (const std::size_t heardFrom : { std::size_t (256), std::size_t (512), std::size_t (1280), std::size_t (2816), std::size_t (4096) })
    {
        SCOPED_TRACE (heardFrom);
        ADSR moved;
        moved.prepare (1, 48000.0);
        std::vector<float> out (length);
        for (std::size_t start = 0; start < length; start += block)
            moved.render (start < heardFrom ? nullptr : out.data() + start, block, run.gate.data() + start,
                          run.peak.data() + start, run.retrigger.data() + start, parameters);
        EXPECT_EQ (std::vector<float> (out.begin() + (long) heardFrom, out.end()),
                   std::vector<float> (expected.begin() + (long) heardFrom, expected.end()));
        EXPECT_EQ (moved.level, rendered.level);
    }
}

// A decay that holds through the block is written from anchors in double with the shape in
// between, on the widest instruction set the CPU runs, and clamped to 0..1 only where its values
// could leave that range. Every set must write the same values, and the values a clamp leaves:
// approaches that start at, just inside and outside 0 and 1, towards targets at and outside them
// (levels the envelope itself never reaches are set directly), fast and slow, in whole blocks and
// in blocks that end inside an interval.
TEST (ADSR, SteadyDecaysAreTheSameOnEveryInstructionSetAndStayWithinRange)
{
    const double starts[] = { 1.0, 1.0 - 0x1p-20, 1.0 - 0x1p-24, 0.5, 0x1p-20, 0x1p-30, 0.0, 1.25, -0.25 };
    const float sustains[] = { 0.0f, 0.3f, 1.0f, -0.5f, 1.5f };
    const float decays[] = { 0.0f, 0.05f, 20.0f, 5000.0f };
    const std::size_t counts[] = { 256, 37, 16, 5 };
    const std::vector<float> gate (256, 1.0f), peak (256, 1.0f), retrigger (256, 0.0f);

    for (const auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2,
                            FmLaneKernel::InstructionSet::avx512 })
    {
        ADSR envelope, portable;
        envelope.prepare (1, 48000.0);
        portable.prepare (1, 48000.0);
        portable.chooseInstructionSet (FmLaneKernel::InstructionSet::portable);
        if (! envelope.chooseInstructionSet (set))
            continue;
        SCOPED_TRACE (FmLaneKernel::nameOf (set));

        for (const double start : starts)
            for (const float sustain : sustains)
                for (const float decay : decays)
                    for (const std::size_t count : counts)
                    {
                        SCOPED_TRACE (::testing::Message() << "from " << start << " to " << sustain << " in " << decay
                                                           << " ms, " << count << " samples");
                        std::vector<float> out (count), expected (count);
                        for (auto* e : { &envelope, &portable })
                        {
                            e->stage = ADSR::decayStage;
                            e->previousGateOn = true;
                            e->level = start;
                            e->render (e == &envelope ? out.data() : expected.data(), count, gate.data(), peak.data(),
                                       retrigger.data(), times (1.0f, decay, sustain, 10.0f));
                        }
                        EXPECT_EQ (out, expected);
                        EXPECT_EQ (envelope.level, portable.level);
                        // The square of a level clamped to 0..1 as it moves one way: within 0..1,
                        // and never turning back (an unclamped level crossing 0 would).
                        const bool falls = start >= (double) sustain;
                        for (std::size_t i = 0; i < count; ++i)
                        {
                            ASSERT_TRUE (out[i] >= 0.0f && out[i] <= 1.0f) << "sample " << i << ": " << out[i];
                            if (i > 0)
                            {
                                ASSERT_TRUE (falls ? out[i] <= out[i - 1] : out[i] >= out[i - 1]) << "sample " << i;
                            }
                        }
                    }
    }
}

// A steady decay whose inputs all hold keeps its target and rate from block to block; when any of
// them holds at another value in the next block (the peak, the sustain, the decay time, or the same
// time as a constant instead of a buffer), the envelope renders what one that never saw the earlier
// blocks renders from the same state.
TEST (ADSR, ASteadyDecayFollowsEachInputThatChangesBetweenBlocks)
{
    struct Inputs
    {
        float peak, sustain, decay;
        bool decayIsConstant;
    };
    struct Case
    {
        const char* name;
        Inputs after;
    };
    // 77.7 ms converts to a rate one rounding apart as a constant and as a buffer.
    constexpr Inputs before { 0.9f, 0.4f, 77.7f, false };
    const Case cases[] { { "nothing", before },
                         { "peak", { 0.7f, 0.4f, 77.7f, false } },
                         { "sustain", { 0.9f, 0.6f, 77.7f, false } },
                         { "decay time", { 0.9f, 0.4f, 40.0f, false } },
                         { "constant decay time", { 0.9f, 0.4f, 77.7f, true } } };
    constexpr std::size_t block = 256;
    const std::vector<float> gate (block, 1.0f), retrigger (block, 0.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> peak (block), sustain (block), decay (block);
        const auto job = [&] (ADSR& envelope, float* out, const Inputs& inputs) {
            std::fill (peak.begin(), peak.end(), inputs.peak);
            std::fill (sustain.begin(), sustain.end(), inputs.sustain);
            std::fill (decay.begin(), decay.end(), inputs.decay);
            auto parameters = times (1.0f, 0.0f, 0.0f, 50.0f);
            parameters.sustain.setBuffer (sustain.data(), true);
            if (inputs.decayIsConstant)
                parameters.decay.setConstant (inputs.decay);
            else
                parameters.decay.setBuffer (decay.data(), true);
            const ADSR::Job j { &envelope, out, peak.data(), parameters, true, inputs.peak };
            ADSR::renderTogether (&j, 1, block, gate.data(), retrigger.data(), { true, true });
        };

        ADSR kept;
        kept.prepare (1, 48000.0);
        std::vector<float> out (block), expected (block);
        // The attack, then two blocks of a steady decay.
        for (int k = 0; k < 3; ++k)
            job (kept, out.data(), before);
        ASSERT_EQ (kept.stage, ADSR::decayStage);

        ADSR fresh;
        fresh.prepare (1, 48000.0);
        fresh.stage = kept.stage;
        fresh.level = kept.level;
        fresh.previousGateOn = kept.previousGateOn;
        job (kept, out.data(), c.after);
        job (fresh, expected.data(), c.after);
        EXPECT_EQ (out, expected);
        EXPECT_EQ (kept.level, fresh.level);
    }
}

// An envelope says its block holds one value only where it does: idle, at its sustain level, or
// within rounding of it; a decay still moving, an attack and a release do not.
TEST (ADSR, AHeldOutputIsReportedOnlyWhereTheBlockHoldsOneValue)
{
    struct Case
    {
        const char* name;
        std::int32_t stage;
        double level;
        bool gateOn;
        bool holds;
    };
    const Case cases[] { { "idle", ADSR::releaseStage, 0.0, false, true },
                         { "at the sustain level", ADSR::decayStage, 0.5, true, true },
                         { "within rounding of it", ADSR::decayStage, 0.5 + 0x1p-30, true, true },
                         { "decaying", ADSR::decayStage, 0.9, true, false },
                         { "attack", ADSR::attackStage, 0.2, true, false },
                         { "releasing", ADSR::releaseStage, 0.5, false, false } };
    constexpr std::size_t block = 256;
    const std::vector<float> peak (block, 1.0f), retrigger (block, 0.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ADSR envelope;
        envelope.prepare (1, 48000.0);
        envelope.stage = c.stage;
        envelope.level = c.level;
        envelope.previousGateOn = c.gateOn;
        envelope.releaseStartLevel = c.level;
        const std::vector<float> gate (block, c.gateOn ? 1.0f : 0.0f);
        std::vector<float> out (block);
        envelope.render (out.data(), block, gate.data(), peak.data(), retrigger.data(), times (5.0f, 100.0f, 0.5f, 100.0f));
        EXPECT_EQ (envelope.outputHolds(), c.holds);
        if (envelope.outputHolds())
        {
            EXPECT_TRUE (std::all_of (out.begin(), out.end(), [&out] (float x) { return x == out[0]; }));
        }
    }
}

// An output only the envelope writes is left as it is while the envelope holds the value it
// already holds there. Through sustain, a retrigger, release to silence, a new note, a note that
// rises and falls silent again within one block, and blocks of changing length (shorter and
// longer than the last held one), what it holds after every block is what a full write gives.
TEST (ADSR, APrivateOutputLeftUnwrittenHoldsWhatAFullWriteGives)
{
    constexpr std::size_t length = 9000;
    EnvelopeRun run (length, 0.8f);
    run.hold (0, 4000);
    run.retrigger[2500] = 1.0f;
    run.hold (6200, 7400);
    run.hold (8500, 8520);
    const auto parameters = times (2.0f, 1.0f, 0.5f, 1.0f);

    ADSR written, kept;
    for (auto* envelope : { &written, &kept })
    {
        envelope->prepare (1, 48000.0);
        envelope->retriggerEnabled = true;
    }
    std::vector<float> privateOutput (WorkBuffer::capacity, -1.0f);
    kept.setPrivateOutput (privateOutput.data());

    const std::size_t blockSizes[] = { 256, 64, 256, 200, 256, 1, 256, 255 };
    std::size_t heldBlocks = 0;
    for (std::size_t start = 0, b = 0; start < length; ++b)
    {
        const auto n = std::min (blockSizes[b % std::size (blockSizes)], length - start);
        std::vector<float> fresh (n, -1.0f);
        written.render (fresh.data(), n, run.gate.data() + start, run.peak.data() + start, run.retrigger.data() + start, parameters);
        kept.render (privateOutput.data(), n, run.gate.data() + start, run.peak.data() + start, run.retrigger.data() + start,
                     parameters);
        heldBlocks += kept.outputHolds() ? 1 : 0;
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ (privateOutput[i], fresh[i]) << "block from " << start << ", sample " << i;
        start += n;
    }
    // Both a sustain and silence held over several blocks.
    EXPECT_GT (heldBlocks, 20u);
}
