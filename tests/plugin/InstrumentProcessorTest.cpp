/*
 * Tests InstrumentProcessor through small subclasses and the kernels from the test support. A
 * fixed play head checks how transport fields reach the kernel. Other tests check what
 * prepareToPlay gives the kernel, the single named program, and the reset that follows a state
 * restore. The rest follow MIDI through processBlock: which events are mirrored to a keyboard
 * delegate and to the controller 113 and 114 hooks, how time stamps are shared within a block and
 * keep rising across blocks, and how keyboard input posted while no audio runs is dropped without
 * leaving a note held.
 */
#include "tests/support/TestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace
{
    // Returns the same position on every call, so the test controls what the host reports by
    // editing info between blocks.
    struct FixedPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    // Records, in order, every value the processor passes for controllers 113 and 114.
    struct ExpressionProcessor : TestProcessor
    {
        void controller113Changed (float value) override { cc113.push_back (value); }
        void controller114Changed (float value) override { cc114.push_back (value); }
        std::vector<float> cc113, cc114;
    };

    // Records the time stamp of every MIDI message it receives.
    struct StampKernel : RecordingKernel
    {
        // After the base records the message, it is also stored as a pair of its block position
        // and its stamp.
        void handleMidiMessage (const std::uint8_t* data, int size, std::int64_t stamp, std::int64_t position) override
        {
            RecordingKernel::handleMidiMessage (data, size, stamp, position);
            stamps.emplace_back (position, stamp);
        }
        std::vector<std::pair<std::int64_t, std::int64_t>> stamps;
    };

    struct StampProcessor : InstrumentProcessor
    {
        StampProcessor()
            : InstrumentProcessor (std::make_unique<StampKernel>(),
                                   BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true), "stamps")
        {
        }
        const juce::String getName() const override { return "Stamps"; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        // The cast holds because the constructor gave the base a StampKernel.
        StampKernel& stampKernel() { return static_cast<StampKernel&> (getKernel()); }
    };

    // Renders one block of silence with the given events, at 64 samples unless told otherwise.
    void play (juce::AudioProcessor& processor, juce::MidiBuffer& midi, int samples = 64)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}

TEST (PluginProcessor, TransportFieldsTheHostLeavesOutKeepTheirLastValue)
{
    TestProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    FixedPlayHead head;
    processor.setPlayHead (&head);

    // In the first block the host states every field.
    head.info.setBpm (93.0);
    head.info.setPpqPosition (12.5);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 });
    head.info.setIsPlaying (true);
    head.info.setTimeInSamples (4800);
    head.info.setLoopPoints (juce::AudioPlayHead::LoopPoints { 4.0, 8.0 });
    juce::MidiBuffer midi;
    play (processor, midi);

    // The host now states only that it stopped.
    head.info = {};
    play (processor, midi);

    // The unset fields keep their values from the first block. isPlaying is the exception: it is a
    // plain flag, so the empty info reports false.
    const auto& t = processor.getKernel().transport;
    EXPECT_EQ (t.bpm, 93.0);
    EXPECT_EQ (t.ppqPosition, 12.5);
    EXPECT_EQ (t.timeSigNumerator, 7.0);
    EXPECT_EQ (t.timeSigDenominator, 8);
    EXPECT_FALSE (t.isPlaying);
    EXPECT_EQ (t.timeInSamples, 4800.0);
    EXPECT_EQ (t.loopStartPpq, 4.0);
    EXPECT_EQ (t.loopEndPpq, 8.0);
    processor.setPlayHead (nullptr);
}

TEST (PluginProcessor, PrepareGivesTheKernelRateNyquistRampAndChannels)
{
    struct Case
    {
        juce::AudioChannelSet output;
        double rate;
        int channels;
        std::uint64_t ramp;
    };

    // Each case gives the expected ramp length for its rate, and the mono layout must yield one
    // channel.
    for (const auto& c : { Case { juce::AudioChannelSet::stereo(), 44100.0, 2, 881 },
                           Case { juce::AudioChannelSet::mono(), 96000.0, 1, 1919 } })
    {
        TestProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses = { c.output };
        // The layout is set before prepareToPlay so that the kernel is told the channel count of
        // the chosen output.
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (c.rate, 256);

        const auto& kernel = processor.getKernel();
        EXPECT_EQ (kernel.numChannels, c.channels) << c.rate;
        EXPECT_EQ (kernel.sampleRate, c.rate);
        // The kernel stores Nyquist and its reciprocal as floats, and the parameter list must hold
        // the same ramp length as the kernel.
        EXPECT_EQ (kernel.nyquist, (float) (c.rate * 0.5));
        EXPECT_FLOAT_EQ (kernel.inverseNyquist, 1.0f / (float) (c.rate * 0.5));
        EXPECT_EQ (kernel.rampLengthSamples, c.ramp);
        EXPECT_EQ (kernel.getParameterList()->rampLength, c.ramp);
    }
}

TEST (PluginProcessor, HasOneNamedProgram)
{
    // VST3 hosts check that every program has a name.
    TestProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FALSE (processor.getProgramName (0).isEmpty());
}

TEST (PluginProcessor, ARestoredStateResetsTheKernelAtTheNextBlock)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    juce::MidiBuffer midi;
    play (processor, midi);
    // Ordinary rendering does not reset the kernel.
    EXPECT_EQ (processor.recorder().resets, 0);

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    // setStateInformation alone does not reset the kernel; the reset waits for the next
    // processBlock.
    EXPECT_EQ (processor.recorder().resets, 0);
    play (processor, midi);
    EXPECT_EQ (processor.recorder().resets, 1);
}

TEST (InstrumentProcessor, MirrorsKeysWheelsAndControllers113And114)
{
    struct Mirror : MidiProcessorDelegate
    {
        std::vector<std::string> events;
        void noteOn (int note, bool) override { events.push_back ("on " + std::to_string (note)); }
        void noteOff (int note, bool) override { events.push_back ("off " + std::to_string (note)); }
        void pitchWheelMoved (float v) override { events.push_back ("bend " + std::to_string (v)); }
        void modWheelMoved (float v) override { events.push_back ("mod " + std::to_string (v)); }
    };

    ExpressionProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    processor.mirrorEnabled = true;

    using M = juce::MidiMessage;
    juce::MidiBuffer midi;
    // Notes are mirrored from any channel, while the wheel controller on channel 2 and the channel
    // pressure are not mirrored. Controllers 113 and 114 reach their hooks from channels 5 and 9.
    midi.addEvent (M::noteOn (3, 60, 0.5f), 0);
    midi.addEvent (M::noteOff (4, 60), 1);
    midi.addEvent (M::pitchWheel (1, 0), 2);
    midi.addEvent (M::controllerEvent (2, 1, 127), 3);     // the wheel only on channel 1
    midi.addEvent (M::controllerEvent (1, 1, 0), 4);
    midi.addEvent (M::controllerEvent (5, 113, 127), 5);
    midi.addEvent (M::controllerEvent (9, 114, 0), 6);
    midi.addEvent (M::channelPressureChange (1, 100), 7);
    play (processor, midi);

    // Every event still reaches the kernel.
    std::size_t forwarded = 0;
    for (const auto& call : processor.recorder().calls)
        forwarded += call.midi.size();
    // All eight events reach the kernel, whatever is mirrored.
    EXPECT_EQ (forwarded, 8u);

    Mirror mirror;
    processor.drainMidiMirror (mirror);
    // The expected entries are in arrival order.
    EXPECT_EQ (mirror.events, (std::vector<std::string> { "on 60", "off 60", "bend 0.000000", "mod 0.000000" }));
    // Controller 113 at 127 arrives as 1 and controller 114 at 0 arrives as -1.
    EXPECT_EQ (processor.cc113, std::vector<float> { 1.0f });
    EXPECT_EQ (processor.cc114, std::vector<float> { -1.0f });

    // Without a keyboard to mirror to, nothing is mirrored.
    processor.mirrorEnabled = false;
    midi.clear();
    midi.addEvent (M::noteOn (1, 61, 0.5f), 0);
    midi.addEvent (M::controllerEvent (1, 113, 0), 1);
    play (processor, midi);
    processor.drainMidiMirror (mirror);
    // The counts are unchanged, so with mirroring off neither the delegate nor the controller 113
    // hook is fed.
    EXPECT_EQ (mirror.events.size(), 4u);
    EXPECT_EQ (processor.cc113.size(), 1u);
}

TEST (InstrumentProcessor, EventsAtOnePositionOfABlockShareTheirTimeStamp)
{
    // The kernel counts notes with equal stamps as one chord, however long it takes to pass a
    // block's events on.
    StampProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    // A note posted from the on-screen keyboard joins the same block as the host's 4000 notes,
    // which is why 4001 stamps are expected.
    const std::uint8_t keyboardNote[] = { 0x90, 40, 100 };
    processor.postKeyboardMidi (keyboardNote, 3);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4000; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 20 + i % 100, 0.5f), i < 2000 ? 0 : 100);
    play (processor, midi, 256);

    const auto& stamps = processor.stampKernel().stamps;
    ASSERT_EQ (stamps.size(), 4001u);
    const auto base = stamps.front().second;
    // Stamp minus position is the same for every message, so messages at one position share a
    // stamp, and stamps at different positions differ only by the offset.
    EXPECT_TRUE (std::all_of (stamps.begin(), stamps.end(), [base] (const auto& s) { return s.second - s.first == base; }));
}

TEST (InstrumentProcessor, NotesOfBackToBackBlocksNeverShareATimeStamp)
{
    // Rendering faster than real time, a host can start the next block within the same clock
    // tick; a note at its start must still not count as part of the last block's chord.
    StampProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    for (int block = 0; block < 200; ++block)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 20 + block % 100, 0.5f), 0);
        play (processor, midi, 256);
    }

    const auto& stamps = processor.stampKernel().stamps;
    ASSERT_EQ (stamps.size(), 200u);
    // Each block's note sits at position 0, so a strictly rising stamp shows that every block
    // starts after the last one.
    for (std::size_t i = 1; i < stamps.size(); ++i)
        ASSERT_GT (stamps[i].second, stamps[i - 1].second) << "block " << i;
}

TEST (InstrumentProcessor, KeysAndWheelsUsedWhileNoAudioRunsAreNeverPlayedLaterAndNoNoteSticks)
{
    // Two ways audio can stop while keyboard input keeps arriving; the second sleeps beyond the
    // queue's maxWait, counted in milliseconds.
    struct Stop
    {
        const char* name;
        std::function<void (InstrumentProcessor&)> stop;
    };
    const Stop stops[] {
        { "the audio device switched off", [] (InstrumentProcessor& p) { p.releaseResources(); } },
        { "a host that stopped calling",
          [] (InstrumentProcessor&) { std::this_thread::sleep_for (std::chrono::milliseconds (KeyboardMidiQueue::maxWait + 100)); } },
    };
    for (const auto& s : stops)
    {
        SCOPED_TRACE (s.name);
        TestProcessor processor;
        processor.prepareToPlay (44100.0, 64);
        juce::MidiBuffer none;
        // Posts a three-byte message and returns what postKeyboardMidi reports.
        const auto post = [&processor] (int status, int a, int b) {
            const std::uint8_t bytes[] = { (std::uint8_t) status, (std::uint8_t) a, (std::uint8_t) b };
            return processor.postKeyboardMidi (bytes, 3);
        };

        // A key held across the burst.
        post (0x90, 60, 100);
        // The held key is rendered before audio stops, so its note on is the only 0x90 the kernel
        // should see.
        play (processor, none);
        s.stop (processor);
        // A burst of notes, pitch bends and controller 1 moves while no audio runs.
        for (int i = 0; i < 1000; ++i)
        {
            post (0x90, 61 + i % 40, 100);
            post (0x80, 61 + i % 40, 0);
            post (0xe0, i & 0x7f, (i >> 3) & 0x7f);
            post (0xb0, 1, i & 0x7f);
        }

        // Audio resumes with a fresh prepare and a few empty blocks before the held key is
        // released.
        processor.prepareToPlay (44100.0, 64);
        for (int block = 0; block < 4; ++block)
            play (processor, none);
        // The release must still be accepted after the burst.
        EXPECT_TRUE (post (0x80, 60, 0));
        play (processor, none);

        // statuses counts messages by status byte, and sounding keeps each note's net count of
        // note ons minus note offs.
        std::map<int, int> statuses, sounding;
        for (const auto& call : processor.recorder().calls)
            for (const auto& m : call.midi)
            {
                ++statuses[m[0]];
                if (m[0] == 0x90 || m[0] == 0x80)
                    sounding[m[1]] += m[0] == 0x90 ? 1 : -1;
            }
        EXPECT_EQ (statuses[0x90], 1) << "the held key sounded once";
        EXPECT_EQ (statuses[0x80], 1) << "and stopped at its release";
        // At most one pitch bend and one controller message may reach the kernel, so the burst is
        // never played back.
        EXPECT_LE (statuses[0xe0], 1);
        EXPECT_LE (statuses[0xb0], 1);
        // Every note must end at zero, meaning each note on was matched by a note off.
        for (const auto& [note, count] : sounding)
            EXPECT_EQ (count, 0) << "note " << note;
    }
}
