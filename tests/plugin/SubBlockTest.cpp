/*
 * Tests how the processor cuts a host block into kernel calls, read back through TestProcessor's
 * recorder. The splitCases table gives a host block size, timed MIDI events and the expected calls
 * as start, length and event count. StartsASubBlockAtEveryNoteEvent replays each case and compares
 * call by call. The remaining tests each pin one fact: the ramp length, accepted bus layouts, host
 * parameters against the kernel's list, parameter changes and the keyboard MIDI path with its
 * mirror.
 */
#include "tests/support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // A MIDI message and its sample position within the host block.
    struct Event
    {
        int position;
        juce::MidiMessage message;
    };

    // One expected kernel call: its sample offset, its length and how many MIDI messages it
    // received.
    struct SubBlock
    {
        int start;
        int length;
        std::size_t events;
    };

    // A named host block, its input events and the calls the processor must make for it.
    struct SplitCase
    {
        const char* name;
        int blockSize;
        std::vector<Event> events;
        std::vector<SubBlock> expected;
    };

    // Note-ons and note-offs start a new sub-block; controllers ride along in the current one. For
    // example, in noteOnAndOff the events at 100 and 200 give [0, 100) with none, [100, 200) with
    // the note-on, and [200, b) with the note-off. A sub-block also never crosses an engine-block
    // boundary: longSubBlocks, 2b + 100 long with a note at 10, becomes 0–10, 10–b, b–2b and
    // 2b–2b+100.
    std::vector<SplitCase> splitCases()
    {
        using M = juce::MidiMessage;
        // The engine block; the positions below lie inside the first one.
        constexpr int b = PluginProcessor::maxSubBlockSize;
        // Several cases place events at 100 or 200 and expect them in the first engine block,
        // which needs b above 200.
        static_assert (b > 200);
        return {
            { "noteOnAndOff", b, { { 100, M::noteOn (1, 60, 0.8f) }, { 200, M::noteOff (1, 60) } }, { { 0, 100, 0 }, { 100, 100, 1 }, { 200, b - 200, 1 } } },
            { "twoNotesAtOnePositionShare", b, { { 0, M::noteOn (1, 60, 0.8f) }, { 0, M::noteOn (1, 64, 0.8f) } }, { { 0, b, 2 } } },
            { "controllerJoinsTheCurrentSubBlock", b, { { 0, M::noteOn (1, 60, 0.8f) }, { 50, M::controllerEvent (1, 1, 64) }, { 100, M::noteOn (1, 62, 0.8f) } }, { { 0, 100, 2 }, { 100, b - 100, 1 } } },
            { "controllerInALaterEngineBlockWaitsForIt", 2 * b, { { 10, M::noteOn (1, 60, 0.8f) }, { b + 50, M::controllerEvent (1, 1, 64) } }, { { 0, 10, 0 }, { 10, b - 10, 1 }, { b, b, 1 } } },
            { "velocityZeroIsANoteOff", b, { { 64, M (0x90, 60, 0) } }, { { 0, 64, 0 }, { 64, b - 64, 1 } } },
            { "longBlocksAreSplit", 2 * b, {}, { { 0, b, 0 }, { b, b, 0 } } },
            { "longSubBlocksAreCutAtEngineBlocksOfTheHostBlock", 2 * b + 100, { { 10, M::noteOn (1, 60, 0.5f) } }, { { 0, 10, 0 }, { 10, b - 10, 1 }, { b, b, 0 }, { 2 * b, 100, 0 } } },
        };
    }

    class SubBlockCutting : public ::testing::TestWithParam<SplitCase> {};
}

TEST_P (SubBlockCutting, StartsASubBlockAtEveryNoteEvent)
{
    const auto& c = GetParam();
    TestProcessor processor;
    processor.prepareToPlay (44100.0, c.blockSize);

    juce::AudioBuffer<float> buffer (2, c.blockSize);
    juce::MidiBuffer midi;
    for (const auto& e : c.events)
        midi.addEvent (e.message, e.position);

    processor.processBlock (buffer, midi);

    const auto& calls = processor.recorder().calls;
    // Checked with ASSERT so the loop below never indexes past either vector.
    ASSERT_EQ (calls.size(), c.expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ (calls[i].startOffset, c.expected[i].start) << i;
        EXPECT_EQ (calls[i].numSamples, c.expected[i].length) << i;
        EXPECT_EQ (calls[i].midi.size(), c.expected[i].events) << i;
    }
    // The processor consumes the host's MidiBuffer, leaving it empty after the block.
    EXPECT_TRUE (midi.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Blocks, SubBlockCutting, ::testing::ValuesIn (splitCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (PluginProcessor, RampLengthIsTwentyMillisecondsAsTheHostComputesIt)
{
    // Each length is one sample below 20 ms: 0.02 × 44100 = 882 gives 881, 960 gives 959, and 1920
    // gives 1919.
    EXPECT_EQ (PluginProcessor::rampLengthFor (44100.0), 881u);
    EXPECT_EQ (PluginProcessor::rampLengthFor (48000.0), 959u);
    EXPECT_EQ (PluginProcessor::rampLengthFor (96000.0), 1919u);
}

TEST (PluginProcessor, AcceptsMonoAndStereoOutputsOnly)
{
    TestProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    for (const auto& [set, accepted] : { std::pair { juce::AudioChannelSet::mono(), true },
                                         std::pair { juce::AudioChannelSet::stereo(), true },
                                         std::pair { juce::AudioChannelSet::quadraphonic(), false },
                                         std::pair { juce::AudioChannelSet::disabled(), false } })
    {
        // The same layout is reused, with its single output bus replaced on each pass.
        layout.outputBuses = { set };
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), accepted) << set.getDescription();
    }
}

TEST (PluginProcessor, HostParametersMirrorTheKernelsList)
{
    TestProcessor processor;
    const auto& params = processor.getParameters();
    const auto* list = processor.getKernel().getParameterList();
    // One host parameter for each entry in the kernel list's hostParameters.
    ASSERT_EQ ((std::size_t) params.size(), list->hostParameters.size());

    auto* voices = processor.parameters.getParameter ("Voices");
    ASSERT_NE (voices, nullptr);
    // Its declared default lies below the minimum; the host sees the minimum.
    EXPECT_FLOAT_EQ (voices->convertFrom0to1 (voices->getDefaultValue()), 1.0f);

    auto* mix = processor.parameters.getParameter ("Mix");
    EXPECT_EQ (mix->getText (mix->convertTo0to1 (50.0f), 64), "50%");

    auto* cutoff = processor.parameters.getParameter ("Cutoff");
    // Curved ranges move in normalised steps of 0.001.
    const float n = cutoff->convertTo0to1 (1234.0f);
    // A normalised value on the 0.001 grid times 1000 lies within 1e-3 of a whole number.
    EXPECT_NEAR (n * 1000.0f, std::round (n * 1000.0f), 1e-3f);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (PluginProcessor, ParameterChangesReachTheKernel)
{
    TestProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto* mode = processor.parameters.getParameter ("Mode");
    // Set through the host-facing parameter in normalised form; the kernel and the processor must
    // both read back the plain value 2.
    mode->setValueNotifyingHost (mode->convertTo0to1 (2.0f));
    EXPECT_FLOAT_EQ (processor.getKernel().getParameterValue (SmallParameterList::mode), 2.0f);
    EXPECT_FLOAT_EQ (processor.getParameterValue (SmallParameterList::mode), 2.0f);
    EXPECT_TRUE (processor.isParameterNamed ("Mode", SmallParameterList::mode));
}

// Keyboard bytes posted from outside the audio thread reach the kernel only during processBlock,
// ahead of the host's events. The mirror reports host events only, so note 61 never appears in it.
TEST (InstrumentProcessor, KeyboardMidiEntersOnTheAudioThreadAndIsMirroredOnlyFromTheHost)
{
    struct Mirror : MidiProcessorDelegate
    {
        std::vector<int> notesOn, notesOff;
        float pitch = -1.0f, mod = -1.0f;
        void noteOn (int note, bool) override { notesOn.push_back (note); }
        void noteOff (int note, bool) override { notesOff.push_back (note); }
        void pitchWheelMoved (float v) override { pitch = v; }
        void modWheelMoved (float v) override { mod = v; }
    };

    TestProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    processor.mirrorEnabled = true;

    const std::uint8_t keyboardNote[] = { 0x90, 61, 100 };
    // postKeyboardMidi accepts this three-byte note-on and refuses sysex.
    EXPECT_TRUE (processor.postKeyboardMidi (keyboardNote, 3));
    const std::uint8_t sysex[] = { 0xf0, 1, 2 };
    EXPECT_FALSE (processor.postKeyboardMidi (sysex, 3));
    // Posting renders nothing; the recorder stays empty until a block runs.
    EXPECT_TRUE (processor.recorder().calls.empty());

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    midi.addEvent (juce::MidiMessage (0x90, 62, 0), 1);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 2);
    // A channel-2 wheel after the channel-1 one; the mirrored pitch is still expected to end at
    // 1.0.
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 0), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 4);
    processor.processBlock (buffer, midi);

    ASSERT_FALSE (processor.recorder().calls.empty());
    // The keyboard note-on comes first in the first call's MIDI, before the host's note at
    // position 0.
    EXPECT_EQ (processor.recorder().calls[0].midi.front(), (std::vector<std::uint8_t> { 0x90, 61, 100 }));

    Mirror mirror;
    processor.drainMidiMirror (mirror);
    EXPECT_EQ (mirror.notesOn, std::vector<int> { 60 });
    // The velocity-zero note-on for 62 is mirrored as a note-off.
    EXPECT_EQ (mirror.notesOff, std::vector<int> { 62 });
    EXPECT_FLOAT_EQ (mirror.pitch, 1.0f);
    EXPECT_FLOAT_EQ (mirror.mod, 1.0f);
}
