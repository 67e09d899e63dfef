/*
 * Tests for the arpeggiator stage, run at 1 kHz and free-running so a step of N ms lasts N
 * samples. ArpFixture maps the stage's setting ids, feeds held keys to the arpeggiator and renders
 * block by block: clock gate, then arpeggiator, then collecting the output's held notes as timed
 * events before applying pending releases. The tests cover note order per play mode and octave
 * range, random mode, gate length, retriggering, repeats, released keys, velocity limits, deferred
 * rebuilds from settings and a finite step length.
 */
#include "engine/modulation/ArpStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
    // One start or end taken from the arpeggiator's output.
    struct Event
    {
        int note;
        int velocity;   // 0: the note ends
        // Absolute sample: the fixture's running `now` plus the note's offset inside its block.
        long time;
        // Ties an end to its start; the gate-length test expects 0 when the end comes in a later
        // block than the start.
        std::uint64_t serial;
        int channel;
    };

    // The arpeggiator stage at 1 kHz, free-running, so a step of N ms is N samples. Blocks are
    // rendered as the kernel does: clock, then arpeggiator, then the poly synth takes the
    // output and clears it.
    struct ArpFixture
    {
        explicit ArpFixture (float stepMs = 100.0f)
        {
            // Maps setting ids to stage indices 0 to 4 in this order. The tests use 23 as sync
            // mode, 26 as play mode, 27 as octave range, 28 as gate percent and 29 as repeat; id
            // 24 stays unmapped and is ignored.
            const int ids[] = { 23, 28, 26, 27, 29 };
            for (int index = 0; index < 5; ++index)
                stage.mapSetting (ids[index], index);
            stage.prepare (1000.0);
            // Free-running, so pulses do not depend on host tempo or transport.
            stage.clock.synced = false;
            // Sets the clock and the arpeggiator to the same rate, so each clock pulse is one
            // arpeggiator step. The retrigger test sets them apart on purpose.
            setStep (stepMs);
            // `held` is declared before `stage`, so it exists for the fixture's whole life.
            arp.input = &held;
        }

        void setStep (float ms)
        {
            stage.clock.freeRateMs = ms;
            arp.freeRateMs = ms;
        }

        // Keys in the order pressed, then the kernel's hand-over: rebuild and a new phrase.
        void press (std::initializer_list<int> notes, int velocity = 100)
        {
            for (int note : notes)
                held.noteOn (note, velocity, 0, 0);
            arp.buildNoteOrder();
            stage.restartPhrase();
        }

        // `now` carries over between calls, so a test can play in several parts and times keep
        // counting.
        std::vector<Event> play (long samples, int blockSize = 64)
        {
            std::vector<Event> events;
            for (long done = 0; done < samples;)
            {
                // The last block is shortened: 950 samples in blocks of 64 give 14 full blocks and
                // one of 54.
                const int n = (int) std::min<long> (blockSize, samples - done);
                stage.clock.renderGate (stage.gate.get(), n, 0);
                arp.render (stage.gate.get(), n);
                for (const auto& r : arp.output.heldNotes)
                    events.push_back ({ r.note, r.velocity, now + r.startOffset, r.serial, r.channel });
                // Plays the synth's part of clearing the output after the notes are collected.
                arp.output.applyPendingReleases();
                done += n;
                now += n;
            }
            return events;
        }

        // A fixed seed keeps random mode repeatable.
        RandomSource random { 11 };
        NotesState held;
        ArpStage stage { random };
        KeltroDSP::Arpeggiator& arp = stage.arpeggiator;
        long now = 0;
    };

    std::vector<int> started (const std::vector<Event>& events)
    {
        std::vector<int> notes;
        for (const auto& e : events)
            if (e.velocity > 0)
                notes.push_back (e.note);
        return notes;
    }

    // Reads the built sequence, not what was played.
    std::vector<int> sequenceNotes (const KeltroDSP::Arpeggiator& arp)
    {
        std::vector<int> notes;
        for (const auto& step : arp.sequence)
            notes.push_back (step.note.note);
        return notes;
    }
}

TEST (Arpeggiator, NoteOrder)
{
    struct Case
    {
        const char* name;
        int mode;
        int octaves;
        std::vector<int> pressed;
        std::vector<int> played;   // one cycle and the start of the next
    };

    // An octave range of N adds N copies raised by 12 each. Up & Down turns at its ends without
    // playing them twice. A range above five plays as five: 60 up to 120 is six tiers.
    const Case cases[] = {
        { "Normal keeps the press order", 0, 0, { 67, 60, 64 }, { 67, 60, 64, 67 } },
        { "Normal with two octaves", 0, 2, { 64, 60 }, { 64, 60, 76, 72, 88, 84, 64 } },
        { "Up", 1, 0, { 67, 60, 64 }, { 60, 64, 67, 60 } },
        { "Up over an octave", 1, 1, { 67, 60, 64 }, { 60, 64, 67, 72, 76, 79, 60 } },
        { "Down over an octave", 2, 1, { 67, 60, 64 }, { 79, 76, 72, 67, 64, 60, 79 } },
        { "Up & Down over an octave", 3, 1, { 67, 60, 64 }, { 60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64 } },
        { "Up & Down with two notes", 3, 0, { 64, 60 }, { 60, 64, 60, 64 } },
        { "Up & Down does not bounce one note", 3, 0, { 60 }, { 60, 60, 60 } },
        { "Up & Down bounces one note over octaves", 3, 2, { 60 }, { 60, 72, 84, 72, 60, 72 } },
        { "octave range beyond five stops at five", 1, 9, { 60 }, { 60, 72, 84, 96, 108, 120, 60 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpFixture f;
        f.arp.playMode = c.mode;
        f.arp.octaveRange = c.octaves;
        for (int note : c.pressed)
            f.press ({ note });

        // Plays played.size()×100 − 50 samples. With four notes that is 350 samples, so starts
        // come at 0, 100, 200 and 300, and the run stops half a step before a fifth.
        EXPECT_EQ (started (f.play (100 * (long) c.played.size() - 50)), c.played);
    }
}

TEST (Arpeggiator, RandomModePlaysOnlyHeldNotesAndMayRepeatAStep)
{
    // A 10 ms step over 4000 samples gives the 400 starts asserted below.
    ArpFixture f (10.0f);
    f.arp.playMode = 4;
    f.arp.octaveRange = 1;
    f.press ({ 67, 60, 64 });

    const auto notes = started (f.play (4000));
    ASSERT_EQ (notes.size(), 400u);

    const std::set<int> allowed { 60, 64, 67, 72, 76, 79 };
    // Every note of both octaves comes up and nothing else does.
    EXPECT_EQ (std::set<int> (notes.begin(), notes.end()), allowed);

    const auto repeatedAt = std::adjacent_find (notes.begin(), notes.end());
    EXPECT_NE (repeatedAt, notes.end()) << "the same step can come twice in a row";
    // In random mode the stored sequence is sorted, whatever the press order.
    EXPECT_EQ (sequenceNotes (f.arp), (std::vector<int> { 60, 64, 67, 72, 76, 79 })) << "sorted";
}

TEST (Arpeggiator, GateLength)
{
    struct Case
    {
        float gatePercent;
        float stepMs;
        long samplesSounding;   // start sample included
    };

    const Case cases[] = {
        { 50.0f, 100.0f, 50 },
        { 100.0f, 100.0f, 100 },   // ends one sample before the next step
        { 33.0f, 100.0f, 33 },
        { 37.5f, 10.0f, 4 },       // ceil (3.75)
        { 0.0f, 100.0f, 1 },       // at least 1 %
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.gatePercent << " % of " << c.stepMs << " ms");
        ArpFixture f (c.stepMs);
        // Id 28 sets the gate in percent.
        f.stage.setParameter (28, c.gatePercent);
        f.press ({ 60, 64 });

        // Blocks as large as the work buffer decide whether a start and its end share a block.
        constexpr long block = (long) WorkBuffer::capacity;
        // Six steps of the case's length.
        const auto events = f.play ((long) c.stepMs * 6, (int) block);
        for (std::size_t i = 0; i < events.size(); ++i)
        {
            if (events[i].velocity == 0)
                continue;
            const auto end = std::find_if (events.begin() + (long) i + 1, events.end(),
                                           [&] (const Event& e) { return e.velocity == 0 && e.note == events[i].note; });
            ASSERT_NE (end, events.end());
            // The start sample counts, so 50 % of 100 ends at sample 49, which is 50 samples. 37.5
            // % of 10 is 3.75, which becomes 4.
            EXPECT_EQ (end->time - events[i].time + 1, c.samplesSounding);
            // A note ended in a later block than it started in no longer knows its serial.
            EXPECT_EQ (end->serial, end->time / block == events[i].time / block ? events[i].serial : 0u);
            // Every start falls on a step boundary.
            EXPECT_EQ (events[i].time % (long) c.stepMs, 0);
        }
    }
}

TEST (Arpeggiator, ANoteStillSoundingIsEndedWhereItStartsAgain)
{
    ArpFixture f;
    f.stage.setParameter (28, 100.0f);
    // At a 100 % gate the note would still sound when the next pulse comes at sample 50.
    f.stage.clock.freeRateMs = 50.0f;   // pulses faster than the arpeggiator's own step
    f.press ({ 60 });

    const auto events = f.play (120, (int) WorkBuffer::capacity);
    ASSERT_GE (events.size(), 4u);
    EXPECT_EQ (events[0].velocity, 100);
    EXPECT_EQ (events[0].time, 0);
    EXPECT_EQ (events[1].velocity, 0);
    // The end and the new start of the same note share sample 50, and the end comes first.
    EXPECT_EQ (events[1].time, 50);
    EXPECT_EQ (events[1].serial, events[0].serial);
    EXPECT_EQ (events[2].velocity, 100);
    EXPECT_EQ (events[2].time, 50);
    EXPECT_NE (events[2].serial, events[0].serial);
}

TEST (Arpeggiator, RepeatPlaysEveryStepAsNewStarts)
{
    ArpFixture f;
    // Id 29 plays each step three times.
    f.stage.setParameter (29, 3.0f);
    f.arp.playMode = 1;
    f.press ({ 67, 60, 64 });

    const auto events = f.play (950);
    // 950 samples at 100 ms give starts at 0 to 900, ten in all.
    EXPECT_EQ (started (events), (std::vector<int> { 60, 60, 60, 64, 64, 64, 67, 67, 67, 60 }));

    std::set<std::uint64_t> serials;
    for (const auto& e : events)
        if (e.velocity > 0)
            serials.insert (e.serial);
    // Every start gets its own serial, repeats included.
    EXPECT_EQ (serials.size(), 10u);
}

TEST (Arpeggiator, ReleasedKeysStartNothingButSoundingNotesFinish)
{
    ArpFixture f;
    f.press ({ 60 });
    // By sample 30 only the start at 0 has been emitted.
    EXPECT_EQ (f.play (30).size(), 1u);

    f.held.noteOff (60, false);
    // The order is rebuilt without a new phrase, so no step restarts.
    f.arp.buildNoteOrder();
    const auto events = f.play (400);

    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].velocity, 0);
    // The note that was already sounding still ends where its gate runs out, at sample 49.
    EXPECT_EQ (events[0].time, 49);
    EXPECT_EQ (events[0].serial, 0u) << "started in an earlier block";
    EXPECT_TRUE (f.arp.sounding.empty());
}

TEST (Arpeggiator, VelocityComesFromTheHeldNoteLimitedToOneAndUp)
{
    ArpFixture f;
    // Both keys are on channel 3, which the events must keep.
    f.held.noteOn (60, 90, 3, 0);
    // A held key with velocity 0 must still play as a start.
    f.held.noteOn (64, 0, 3, 0);
    f.arp.playMode = 1;
    f.arp.buildNoteOrder();
    f.stage.restartPhrase();

    const auto events = f.play (120);
    // 60 starts at 0 and ends, then 64 starts at 100.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].velocity, 90);
    EXPECT_EQ (events[2].velocity, 1) << "a start is never mistaken for an end";
    for (const auto& e : events)
        EXPECT_EQ (e.channel, 3);
}

TEST (ArpStage, SettingsAndDeferredRebuild)
{
    ArpFixture f;
    f.press ({ 67, 60, 64 });
    ASSERT_EQ (sequenceNotes (f.arp), (std::vector<int> { 67, 60, 64 }));

    // Mode 2 (Down) over one octave; both only mark a rebuild.
    f.stage.setParameter (26, 2.0f);
    f.stage.setParameter (27, 1.0f);
    EXPECT_EQ (sequenceNotes (f.arp), (std::vector<int> { 67, 60, 64 })) << "not rebuilt outside render";
    EXPECT_TRUE (f.arp.isRebuildPending());

    // Even a one-sample render applies the pending rebuild.
    f.play (1);
    EXPECT_FALSE (f.arp.isRebuildPending());
    EXPECT_EQ (sequenceNotes (f.arp), (std::vector<int> { 79, 76, 72, 67, 64, 60 }));

    f.stage.setParameter (26, 2.0f);
    EXPECT_FALSE (f.arp.isRebuildPending()) << "an unchanged mode keeps the sequence";

    f.stage.setParameter (23, 2.0f);
    f.stage.setParameter (28, 75.0f);
    f.stage.setParameter (29, 4.0f);
    f.stage.setParameter (24, 9.0f);   // not the stage's
    EXPECT_EQ (f.stage.syncMode, 2);
    EXPECT_DOUBLE_EQ (f.arp.gateFraction, 0.75);
    EXPECT_EQ (f.arp.repeat, 4);
}

TEST (Arpeggiator, StepLengthStaysFinite)
{
    struct Case
    {
        const char* name;
        bool synced;
        double bpm;
        double stepsPerBeat;
        float freeRateMs;
        std::int64_t expected;
    };

    // At 44.1 kHz, 120 bpm and 4 steps per beat give 5512.5 samples, cut to 5512; 250 ms gives
    // 11025; 0 ms still gives at least 1; 0 steps per beat gives the largest int.
    const Case cases[] = {
        { "synced sixteenths at 120 bpm", true, 120.0, 4.0, 250.0f, 5512 },
        { "a host tempo of 0 keeps the last usable tempo", true, 0.0, 4.0, 250.0f, 5512 },
        { "a missing host tempo keeps the last usable tempo", true, std::nan (""), 4.0, 250.0f, 5512 },
        { "no steps per beat", true, 120.0, 0.0, 250.0f, 2147483647 },
        { "free 250 ms", false, 120.0, 4.0, 250.0f, 11025 },
        { "free 0 ms", false, 120.0, 4.0, 0.0f, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RandomSource random;
        ArpStage stage (random);
        stage.prepare (44100.0);
        HostTransport transport;
        transport.bpm = c.bpm;
        // A tempo of 0 or NaN is not used; the stage keeps its last usable tempo, which gives the
        // same 5512 as 120 bpm.
        stage.setTransport (transport, true);

        stage.arpeggiator.synced = c.synced;
        stage.arpeggiator.stepsPerBeat = c.stepsPerBeat;
        stage.arpeggiator.freeRateMs = c.freeRateMs;
        // stepLength is worked out during render, so one short block is enough.
        stage.arpeggiator.render (stage.gate.get(), 16);
        EXPECT_EQ (stage.arpeggiator.stepLength, c.expected);
        EXPECT_TRUE (std::isfinite (stage.tempo));
    }
}
