#include "tests/support/KernelHarness.h"

#include <gtest/gtest.h>

namespace
{
    using namespace FmParameterId;

    // Index of the 1/8 bar pair in the arpeggiator's sync-rate list.
    constexpr float arpRateEighth = 5.0f;

    // Renders past the 20 ms parameter ramps and one block more, so the stages, which read the
    // buffers of the previous render call, see the settled values.
    void settle (KernelHarness& h) { h.render (2048 + 256); }

    void sameStampNoteOn (KernelHarness& h, int note, std::int64_t stamp)
    {
        const std::uint8_t bytes[3] = { 0x90, (std::uint8_t) note, 100 };
        h.kernel.handleMidiMessage (bytes, 3, stamp, 0);
    }
}

TEST (FmKernelSteps, ArpeggiatorClockFollowsSyncModeRateAndTransport)
{
    struct Case
    {
        float syncMode;
        bool playing;
        float period;   // ms
        bool synced;
    };

    // 1/8 bar at 120 bpm lasts 250 ms; the free rate is 300 ms.
    for (const auto& c : { Case { 0.0f, true, 300.0f, false }, Case { 1.0f, true, 250.0f, false },
                           Case { 1.0f, false, 250.0f, false }, Case { 2.0f, true, 250.0f, true },
                           Case { 2.0f, false, 250.0f, false } })
    {
        KernelHarness h;
        h.kernel.transport.bpm = 120.0;
        h.kernel.transport.isPlaying = c.playing;
        h.set (ArpeggiatorSyncMode, c.syncMode);
        h.set (ArpeggiatorSyncRate, arpRateEighth);
        h.set (ArpeggiatorFreeRate, 300.0f);
        settle (h);

        const auto& stage = h.kernel.getArpStage();
        for (const auto* period : { &stage.clock.freeRateMs, &stage.arpeggiator.freeRateMs })
            EXPECT_NEAR (*period, c.period, 0.01f) << "mode " << c.syncMode << " playing " << c.playing;
        EXPECT_EQ (stage.clock.synced, c.synced) << "mode " << c.syncMode << " playing " << c.playing;
        EXPECT_EQ (stage.arpeggiator.synced, c.synced);
        // A step of 1/8 bar is half a beat.
        EXPECT_DOUBLE_EQ (stage.clock.stepsPerBeat, 2.0);
        EXPECT_DOUBLE_EQ (stage.arpeggiator.stepsPerBeat, 2.0);
    }
}

TEST (FmKernelSteps, ArpeggiatorPlaysOneStepPerPeriodFromTheFirstKey)
{
    KernelHarness h;
    h.set (ArpeggiatorState, 1.0f);
    h.set (ArpeggiatorSyncMode, 1.0f);
    h.set (ArpeggiatorSyncRate, arpRateEighth);
    settle (h);

    // Every arpeggio note is a note trigger: the counting sequencer advances once per step.
    h.set (MotionSeqState, 1.0f);
    h.render (256);
    h.noteOn (60);
    h.noteOn (64);
    // 250 ms at 48 kHz is 12000 samples: steps start at 0, 12000, 24000 and 36000.
    h.render (36001);
    EXPECT_EQ (h.kernel.getMotionStage().sequencer.getCurrentStep(), 3);
    EXPECT_EQ (h.kernel.readDisplayValue (MotionSeqCurrentStep), 3.0f);
}

TEST (FmKernelSteps, NoteOnsSharingATimeStampTriggerOnceButAllHoldTheirValue)
{
    KernelHarness h;
    h.set (MotionSeqState, 1.0f);
    h.set (MotionSeqDispatch, 1.0f);
    h.set (MotionSeqStep01, 0.75f);
    h.set (MotionSeqStep02, 0.25f);
    h.render (256);

    sameStampNoteOn (h, 60, 100);
    sameStampNoteOn (h, 64, 100);
    h.render (256);
    EXPECT_EQ (h.kernel.getMotionStage().sequencer.getCurrentStep(), 0);

    sameStampNoteOn (h, 67, 101);
    h.render (256);
    EXPECT_EQ (h.kernel.getMotionStage().sequencer.getCurrentStep(), 1);

    // Each voice keeps the sequencer's value from its note start.
    std::vector<std::pair<int, float>> held;
    for (auto& v : h.kernel.getPolySynth().voices)
        if (v->lastNoteIsOn())
            held.emplace_back (v->lastNote.note, v->heldMotionValue);
    std::sort (held.begin(), held.end());
    ASSERT_EQ (held.size(), 3u);
    EXPECT_FLOAT_EQ (held[0].second, 0.5f);
    EXPECT_FLOAT_EQ (held[1].second, 0.5f);
    EXPECT_FLOAT_EQ (held[2].second, -0.5f);
}

TEST (FmKernelSteps, DispatchHoldsValuesOnlyInCountingModeAndPolyMode)
{
    struct Case
    {
        float dispatch, mode, poly;
        bool held;
    };

    for (const auto& c : { Case { 1, 0, 1, true }, Case { 0, 0, 1, false }, Case { 1, 1, 1, false },
                           Case { 1, 0, 0, false } })
    {
        KernelHarness h;
        h.set (MotionSeqDispatch, c.dispatch);
        h.set (MotionSeqMode, c.mode);
        h.set (PolyMode, c.poly);
        h.render (64);
        for (auto& v : h.kernel.getPolySynth().voices)
            EXPECT_EQ (v->holdMotion, c.held) << c.dispatch << c.mode << c.poly;
    }
}

TEST (FmKernelSteps, PositionalSequencerFollowsTheSongWhileTheHostPlays)
{
    KernelHarness h;
    h.kernel.transport.bpm = 120.0;
    h.kernel.transport.isPlaying = true;
    h.set (MotionSeqState, 1.0f);
    h.set (MotionSeqMode, 1.0f);
    h.set (MotionSeqStepsPerBeat, 2.0f);   // 4 steps per beat

    // A block that starts at beat 1.5 lies in step 6 of the sixteenth grid.
    h.render (256);
    h.kernel.transport.ppqPosition = 1.5;
    h.render (64);
    EXPECT_EQ (h.kernel.getMotionStage().sequencer.getCurrentStep(), 6);

    // Notes do not move a positional sequencer.
    h.kernel.transport.isPlaying = false;
    h.kernel.transport.ppqPosition = 3.0;
    h.noteOn (60);
    h.render (64);
    EXPECT_EQ (h.kernel.getMotionStage().sequencer.getCurrentStep(), 6);
}

TEST (FmKernelSteps, ANewArpeggioRestartsTheSequencerWhenAsked)
{
    for (const bool reset : { false, true })
    {
        KernelHarness h;
        h.set (ArpeggiatorState, 1.0f);
        h.set (MotionSeqState, 1.0f);
        h.set (MotionSeqArpReset, reset ? 1.0f : 0.0f);
        settle (h);

        h.noteOn (60);
        h.render (24000 + 1);   // 250 ms steps: three notes, three triggers
        ASSERT_EQ (h.kernel.getMotionStage().sequencer.getCurrentStep(), 2);
        h.noteOff (60);
        h.render (256);

        // The new phrase plays its first step at once.
        h.noteOn (62);
        h.render (1);
        EXPECT_EQ (h.kernel.getMotionStage().sequencer.getCurrentStep(), reset ? 0 : 3) << reset;
        EXPECT_EQ (h.kernel.getArpStage().arpeggiator.stepIndex, 1);
    }
}

TEST (FmKernelSteps, ASwitchedOffSequencerGivesZeroForEveryCallLengthAndNote)
{
    // The sequencer plays one step value everywhere, is switched off, then on again: while off,
    // every sample the voices read and the value a new note takes are 0, whatever the call lengths.
    KernelHarness h;
    h.kernel.transport.bpm = 120.0;
    h.kernel.transport.isPlaying = true;
    for (int step = 0; step < 16; ++step)
        h.set (MotionSeqStep01 + step, 0.75f);
    h.set (MotionSeqMode, 1.0f);
    h.set (MotionSeqState, 1.0f);
    settle (h);

    const auto& synth = h.kernel.getPolySynth();
    const float stepValue = synth.motionBuffer[0];
    ASSERT_NE (stepValue, 0.0f);
    const auto expectMotion = [&] (int length, float value) {
        h.render (length, length);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (synth.motionBuffer[i], value) << "sample " << i << " of a call of " << length;
    };

    h.set (MotionSeqState, 0.0f);
    for (const int length : { 100, 100, 256, 31, 256 })
        expectMotion (length, 0.0f);
    h.noteOn (60);
    expectMotion (64, 0.0f);
    for (auto& v : synth.voices)
    {
        if (v->lastNoteIsOn())
        {
            EXPECT_EQ (v->heldMotionValue, 0.0f);
        }
    }

    h.set (MotionSeqState, 1.0f);
    expectMotion (256, stepValue);
}
