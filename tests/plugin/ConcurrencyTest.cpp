#include "engine/core/FmParameterIds.h"
#include "plugin/IlvexProcessor.h"
#include "tests/support/TemporaryLocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

// JUCE's own step of its Linux message loop (juce_events); the plug-in build permits no modal
// loops, so the test drives the queue with it directly.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The editor changes parameters and plays the on-screen keyboard on the message thread while the
// host's audio thread renders. Run under ThreadSanitizer (scripts/test-tsan.sh) this reports any
// race between the two.
TEST (Concurrency, EditorChangesAndKeyboardWhileTheAudioThreadRenders)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryLocations temporary;

    {
        IlvexProcessor processor (temporary.locations);
        processor.prepareToPlay (48000.0, 128);
        processor.mirrorEnabled = true;

        std::atomic<bool> running { true };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::MidiBuffer midi;
            int block = 0;
            while (running.load())
            {
                midi.clear();
                if (block % 7 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, 0.7f), block % 128);
                if (block % 11 == 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block / 2) % 24), 0);
                // Host automation arrives on the audio thread too.
                if (block % 5 == 0)
                    processor.getParameters()[block % processor.getParameters().size()]->setValueNotifyingHost (0.5f);
                processor.processBlock (buffer, midi);
                ++block;
            }
        });

        struct Mirror : MidiProcessorDelegate
        {
            void noteOn (int, bool) override {}
            void noteOff (int, bool) override {}
            void pitchWheelMoved (float) override {}
            void modWheelMoved (float) override {}
        } mirror;

        std::mt19937 rng (3);
        auto& parameters = processor.getParameters();
        for (int i = 0; i < 3000; ++i)
        {
            parameters[(int) (rng() % (unsigned) parameters.size())]->setValueNotifyingHost ((float) (rng() % 1001) / 1000.0f);
            const std::uint8_t note[] = { (std::uint8_t) (i % 2 == 0 ? 0x90 : 0x80), (std::uint8_t) (60 + i % 12), 100 };
            processor.postKeyboardMidi (note, 3);
            processor.drainMidiMirror (mirror);
            (void) processor.getKernel().readDisplayValue (1, 0);
            // A displayed parameter reads its set value until the audio thread first publishes.
            (void) processor.getKernel().readDisplayValue (FmParameterId::WaveshaperOffset);
            if (i % 1000 == 0)
                processor.randomiseParameters();
        }

        running = false;
        audio.join();
    }
}

// Hosts may construct and delete a processor on a thread of their own while the message thread
// runs (plug-in scans do); the processor's timer ticks there from the start. Its preset work must
// wait for the end of construction and never run into destruction: this crashed in the preset
// sort about one run in ten, and ThreadSanitizer reports the race on every run.
TEST (Concurrency, ProcessorsMadeAndDeletedOffTheMessageThreadWhileTheirTimerTicks)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryLocations temporary;

    std::atomic<bool> done { false };
    std::thread host ([&] {
        for (int round = 0; round < 6; ++round)
        {
            IlvexProcessor processor (temporary.locations);
            std::this_thread::sleep_for (std::chrono::milliseconds (40));
        }
        done = true;
    });

    while (! done.load())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    host.join();
}
