/*
 * Tests that a MidiMirrorConnection passes MIDI the processor renders into pending key and wheel
 * state on a PerformanceView, and does so only while a connection exists. The first test opens and
 * closes a connection around a note-on, then checks that a second connection starts without that
 * stale note. The second test checks that wheel values shown in the view are not fed back into the
 * processor's keyboard queue. The third test runs an audio thread while this thread drains,
 * refreshes and plays keys. KeyboardToProcessor plays the editor's part and encodes keys and
 * wheels as three-byte MIDI messages.
 */
#include "gui/toolkit/MidiMirrorConnection.h"
#include "gui/toolkit/PerformanceView.h"

#include "tests/support/TemporaryLocations.h"
#include "tests/support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    void play (juce::AudioProcessor& processor, juce::MidiBuffer midi)
    {
        // Two channels of 64 samples match the block size the first two tests pass to
        // prepareToPlay. The buffer is cleared so each block starts from silence.
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    // Turns key presses and wheel moves into the MIDI bytes the instrument editor sends.
    struct KeyboardToProcessor : KeyboardKeyDelegate, WheelViewDelegate
    {
        explicit KeyboardToProcessor (InstrumentProcessor& p) : processor (p) {}

        // Status 0x90 is a MIDI note-on on channel 1 with velocity 100. The mask keeps the note
        // inside the 7-bit data range, so note 130 would be sent as 2.
        void pianoKeyPressed (int note) override { send (0x90, note & 0x7f, 100); }
        // Status 0x80 is a note-off on channel 1, sent with release velocity 0.
        void pianoKeyReleased (int note) override { send (0x80, note & 0x7f, 0); }
        void wheelMoved (int wheel, float value) override
        {
            // Wheel 0 goes out as 14-bit pitch bend on status 0xe0, and any other wheel goes out
            // as controller 1 on status 0xb0.
            if (wheel == 0)
            {
                // Scales 0..1 to the 14-bit range and splits it into two 7-bit bytes. For example,
                // 1.0 gives 16383, sent as low 127 and high 127, and 0.5 gives round(8191.5) =
                // 8192, sent as low 0 and high 64.
                const int v = (int) std::round (value * 16383.0f);
                send (0xe0, v & 0x7f, (v >> 7) & 0x7f);
            }
            else
            {
                // Controller 1 carries a 7-bit value, so 0.5 gives round(63.5) = 64.
                send (0xb0, 0x01, (int) std::round (value * 127.0f) & 0x7f);
            }
        }

        void send (int status, int data1, int data2)
        {
            const std::uint8_t bytes[] = { (std::uint8_t) status, (std::uint8_t) data1, (std::uint8_t) data2 };
            // Every message goes into the processor's keyboard MIDI queue. The second test
            // inspects the recorded calls downstream of that queue.
            processor.postKeyboardMidi (bytes, 3);
        }

        // Held by reference, so the processor must outlive this object.
        InstrumentProcessor& processor;
    };
}

TEST (MidiMirrorConnection, DiscardsWhatWasQueuedBeforeTheEditorOpenedAndMirrorsOnlyWhileOpen)
{
    TestProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    // No key or wheel delegates are given, because this test only inspects the view's pending
    // state and never reads anything the view reports.
    PerformanceView view (nullptr, nullptr);
    auto& keys = view.keyboard->keys;

    {
        // A first editor sees a note start; it closes before the note-off arrives.
        MidiMirrorConnection first (processor, view);
        // Opening the connection turns the processor's mirror on. Leaving this scope destroys the
        // connection, and the next check expects the mirror to be off.
        EXPECT_TRUE (processor.mirrorEnabled);
        play (processor, [] { juce::MidiBuffer m; m.addEvent (juce::MidiMessage::noteOn (1, 40, 0.5f), 0); return m; }());
    }
    EXPECT_FALSE (processor.mirrorEnabled);
    // This note-off is rendered while no mirror is enabled. If the earlier note-on were still
    // queued, the next connection would see the note start without ever seeing it end.
    play (processor, [] { juce::MidiBuffer m; m.addEvent (juce::MidiMessage::noteOff (1, 40), 0); return m; }());

    // The next editor must not light key 40 for good.
    MidiMirrorConnection second (processor, view);
    // The drain must drop the note-on left over from the first connection, so key 40 is neither
    // pressed nor marked for repaint.
    second.drain();
    EXPECT_FALSE (keys[40]->pressed || keys[40]->dirty);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, 0.5f), 0);
    // 16383 is the top of the 14-bit pitch range and 127 the top of the controller range, so both
    // wheels should read 1.0.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 2);
    play (processor, midi);
    second.drain();
    EXPECT_TRUE (keys[50]->pressed && keys[50]->dirty);
    EXPECT_TRUE (view.pitchWheel->pendingDirty);
    EXPECT_FLOAT_EQ (view.pitchWheel->pendingValue, 1.0f);
    EXPECT_FLOAT_EQ (view.modWheel->pendingValue, 1.0f);
}

TEST (MidiMirrorConnection, MirroredWheelsAreNotSentBackToTheEngine)
{
    TestProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    KeyboardToProcessor editor (processor);
    // One object serves as both key and wheel delegate. Anything the view reported back would
    // therefore reach the processor's keyboard queue.
    PerformanceView view (&editor, &editor);
    MidiMirrorConnection mirror (processor, view);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 0);
    play (processor, midi);
    mirror.drain();
    // The refresh moves the slider to the mirrored value, 12000 / 16383 ≈ 0.7325.
    view.refresh();
    EXPECT_NEAR (view.pitchWheel->slider->getValue(), 12000.0 / 16383.0, 1e-6);

    // The next block brings the kernel nothing from the keyboard queue.
    processor.recorder().calls.clear();
    // If the refresh had echoed the slider move through wheelMoved, this empty block would show
    // MIDI in its recorded calls.
    play (processor, {});
    for (const auto& call : processor.recorder().calls)
        EXPECT_TRUE (call.midi.empty());
}

// The editor drains the mirror, refreshes the strip and plays keys on the message thread while
// the host's audio thread renders. Run under ThreadSanitizer (scripts/test-tsan.sh) this reports
// any race between the two.
TEST (MidiMirrorConnection, DrainedOnTheMessageThreadWhileTheAudioThreadRenders)
{
    TemporaryLocations temporary;
    // Uses the full processor with temporary locations rather than TestProcessor, so the render
    // path under test is the real one.
    IlvexProcessor processor (temporary.locations);
    processor.prepareToPlay (48000.0, 128);
    KeyboardToProcessor editor (processor);
    PerformanceView view (&editor, &editor);
    view.setBounds (0, 0, 1400, 81);

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        // Renders until this thread clears running, so the number of blocks depends on timing.
        for (int block = 0; running.load(); ++block)
        {
            midi.clear();
            // Note-ons cycle over notes 36..83 at offsets 0..127, all inside the 128-sample block.
            // Each note-off targets a note 24 steps further round the same cycle.
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 48, 0.7f), block % 128);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block + 24) % 48), 0);
            // Because 97 shares no factor with 16384, successive blocks step through the whole
            // 14-bit pitch range.
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 97) % 16384), 3);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 5);
            processor.processBlock (buffer, midi);
        }
    });

    {
        // The connection exists only inside this block, so it is both opened and destroyed while
        // the audio thread is still rendering.
        MidiMirrorConnection mirror (processor, view);
        for (int tick = 0; tick < 2000; ++tick)
        {
            mirror.drain();
            view.refresh();
            editor.pianoKeyPressed (60 + tick % 12);
            editor.pianoKeyReleased (60 + tick % 12);
            // Alternates between the pitch wheel and controller 1. This posts to the keyboard
            // queue from this thread while the audio thread keeps rendering.
            editor.wheelMoved (tick % 2, (float) (tick % 100) / 100.0f);
        }
    }

    // The audio thread is stopped only after the connection is gone, so closing the connection
    // under load is part of what the test exercises.
    running = false;
    audio.join();
    // The test has no assertion of its own; it passes if nothing crashes and no race is reported.
    SUCCEED();
}
