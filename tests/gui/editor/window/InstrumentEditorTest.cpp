/*
 * Drives an InstrumentEditor built on a design with no pages or controls, and checks four things
 * against a TestProcessor. On-screen keys and wheels must become MIDI for the engine. The strip
 * and header must be laid out from the editor size. Notes the host plays must reach the strip only
 * through the editor's timer. Closing the editor must stop that mirroring. The fixture prepares
 * the processor, stores an editor size before creating the editor, and plays one block. Each test
 * then acts on the editor and reads what the next processed block delivered through play.
 */
#include "gui/editor/window/InstrumentEditor.h"

#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TestProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // A design with no pages and no controls: the editor is its header and the strip.
    struct StripOnlyDesign : PluginDesign
    {
        // The 1400 by 590 here matches the size the fixture stores on the processor, so both give
        // the bounds the layout test expects.
        StripOnlyDesign() : PluginDesign (1400, 590, 0.5f, 1.2f) {}
        std::vector<Page*> createPages() override { return {}; }
        ControlDescriptionMap createControlDescriptions() const override { return {}; }
    };

    using Bytes = std::vector<std::uint8_t>;

    struct InstrumentEditorFixture : ::testing::Test
    {
        InstrumentEditorFixture()
        {
            // The 64-sample block length matches the block that play processes.
            processor.prepareToPlay (48000.0, 64);
            // The window a first editor opens on a display wide enough.
            processor.hasEditorSize = true;
            processor.editorWidth = 1400.0f;
            processor.editorHeight = 590.0f;
            processor.editorInitialHeight = 590.0f;
            // The editor is created only after the size fields are set, because the layout test
            // expects these bounds from the first moment.
            editor = std::make_unique<InstrumentEditor> (processor, std::make_unique<StripOnlyDesign>(),
                                                         std::make_unique<ContainerBuilder>());
            // Audio runs: the strip's keys are played, not refused as pressed without audio.
            play();
        }

        // One block; returns every MIDI message the engine received in it.
        std::vector<Bytes> play (juce::MidiBuffer midi = {})
        {
            // The recorder's call list is emptied first, so the result holds only this block's
            // MIDI. Messages from every recorded call in the block are joined in order.
            auto& kernel = processor.recorder();
            kernel.calls.clear();
            // Two channels of 64 silent samples are used, since only the MIDI matters here.
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            processor.processBlock (buffer, midi);
            std::vector<Bytes> received;
            for (const auto& call : kernel.calls)
                received.insert (received.end(), call.midi.begin(), call.midi.end());
            return received;
        }

        TestProcessor processor;
        std::unique_ptr<InstrumentEditor> editor;
    };
}

TEST_F (InstrumentEditorFixture, KeysAndWheelsReachTheEngineAsChannelOneMessages)
{
    struct Case
    {
        std::function<void (InstrumentEditor&)> action;
        Bytes expected;
    };
    // Expected bytes follow the MIDI standard on channel one. Note on is 0x90 with velocity 0x64;
    // note off is 0x80 with velocity zero. Pitch bend is 0xe0 with the low seven bits first, and
    // wheel 1 is controller 1 on 0xb0. For the pitch wheel, 0.5 gives 8192, sent as 0x00 then
    // 0x40, and 1.0 gives 16383, sent as 0x7f 0x7f.
    const std::vector<Case> cases {
        { [] (auto& e) { e.pianoKeyPressed (60); }, { 0x90, 0x3c, 0x64 } },
        { [] (auto& e) { e.pianoKeyReleased (60); }, { 0x80, 0x3c, 0x00 } },
        { [] (auto& e) { e.pianoKeyPressed (127); }, { 0x90, 0x7f, 0x64 } },
        { [] (auto& e) { e.pianoKeyPressed (0); }, { 0x90, 0x00, 0x64 } },
        { [] (auto& e) { e.wheelMoved (0, 1.0f); }, { 0xe0, 0x7f, 0x7f } },
        { [] (auto& e) { e.wheelMoved (0, 0.0f); }, { 0xe0, 0x00, 0x00 } },
        { [] (auto& e) { e.wheelMoved (0, 0.5f); }, { 0xe0, 0x00, 0x40 } },
        { [] (auto& e) { e.wheelMoved (1, 0.5f); }, { 0xb0, 0x01, 0x40 } },
        { [] (auto& e) { e.wheelMoved (1, 1.0f); }, { 0xb0, 0x01, 0x7f } },
        // Out of the wheel's travel: held at its end, never spilling into the status byte.
        { [] (auto& e) { e.wheelMoved (0, 1.5f); }, { 0xe0, 0x7f, 0x7f } },
        { [] (auto& e) { e.wheelMoved (1, -2.0f); }, { 0xb0, 0x01, 0x00 } },
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        // Each case acts and then plays its own block, so each expects exactly one message and
        // nothing left from the case before.
        cases[i].action (*editor);
        EXPECT_EQ (play(), std::vector<Bytes> { cases[i].expected }) << "case " << i;
    }

    // Only wheel indices 0 and 1 map to messages; index 2 must produce no MIDI at all.
    editor->wheelMoved (2, 0.5f);
    EXPECT_TRUE (play().empty());
}

TEST_F (InstrumentEditorFixture, TheStripTakesTheKeyboardHeightAlongTheBottom)
{
    // At full size the strip starts at 508 and is 81 high, and the header takes the top 57 pixels.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1400, 590));
    EXPECT_EQ (editor->performanceView->getBounds(), juce::Rectangle<int> (0, 508, 1400, 81));
    EXPECT_EQ (editor->header->getBounds(), juce::Rectangle<int> (0, 0, 1400, 57));
    // One page or none: no page selector, the overlays reach down to the strip.
    EXPECT_FALSE (editor->pageSelector->isVisible());
    // The preset browser starts under the 57-pixel header and is 451 high, so its bottom at 508
    // meets the strip's top.
    EXPECT_EQ (editor->header->presetBrowser->getBounds(), juce::Rectangle<int> (0, 57, 1400, 394 + 57));

    // Halving the editor gives a strip 40 high at 254, and the new size is written back into the
    // processor's stored editor size.
    editor->setSize (700, 295);
    EXPECT_EQ (editor->performanceView->getBounds(), juce::Rectangle<int> (0, 254, 700, 40));
    EXPECT_FLOAT_EQ (processor.editorWidth, 700.0f);
    EXPECT_FLOAT_EQ (processor.editorHeight, 295.0f);
}

TEST_F (InstrumentEditorFixture, HostNotesAndWheelsShowOnTheStripWithoutReturningToTheEngine)
{
    // The key and both wheel sliders are looked up before the block, so the checks after the timer
    // read these same components.
    auto* key = editor->performanceView->keyboard->keyFor (64);
    auto& pitch = *editor->performanceView->pitchWheel->slider;
    auto& modulation = *editor->performanceView->modWheel->slider;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 2);
    // Note 64, the pitch wheel at its top value 16383 and controller 1 at 127 arrive as the host
    // sends them, at three sample positions of one block.
    play (midi);
    // Processing the block alone changes nothing on screen.
    EXPECT_FALSE (key->pressed);

    // The editor's timer picks up what the processor mirrored during the block. Pending messages
    // then have to be dispatched before the key and sliders show it.
    editor->timerCallback();
    GuiTest::dispatchPendingMessages();
    EXPECT_TRUE (key->pressed);
    // 16383 and 127 are each the top of their range, so both sliders read 1.0.
    EXPECT_DOUBLE_EQ (pitch.getValue(), 1.0);
    EXPECT_DOUBLE_EQ (modulation.getValue(), 1.0);
    // The host's own wheel values do not come back as keyboard MIDI.
    EXPECT_TRUE (play().empty());
}

TEST_F (InstrumentEditorFixture, ClosingStopsTheMirrorAndReleasesAKeyTheMouseStillHolds)
{
    // An open editor has turned the processor's mirror on.
    EXPECT_TRUE (processor.mirrorEnabled);

    juce::Component window;
    window.setSize (1400, 590);
    window.addAndMakeVisible (*editor);
    {
        GuiTest::SyntheticMouse mouse (window);
        auto* key = editor->performanceView->keyboard->keyFor (60);
        // This is the key's centre in the window's coordinates; the press itself lands 30 pixels
        // below it.
        const auto centre = key->getScreenBounds().getCentre() - window.getScreenPosition();
        mouse.press (centre.toFloat() + juce::Point<float> (0.0f, 30.0f));
        EXPECT_EQ (play(), (std::vector<Bytes> { { 0x90, 0x3c, 0x64 } }));

        // Destroying the editor while the mouse still holds the key must send the note off itself,
        // because the release arrives only afterwards.
        editor.reset();
        EXPECT_EQ (play(), (std::vector<Bytes> { { 0x80, 0x3c, 0x00 } }));
        // The release now reaches no editor and adds no MIDI.
        mouse.release (centre.toFloat());
    }
    // Closing turns off both the processor's mirror and the kernel's display flag.
    EXPECT_FALSE (processor.mirrorEnabled);
    EXPECT_FALSE (processor.getKernel().displayEnabled);

    // With the editor closed nothing is mirrored, so nothing waits for the next editor.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 90), 0);
    play (midi);
    // A second editor on the same processor must start with no key held by a note played while no
    // editor was open.
    InstrumentEditor next (processor, std::make_unique<StripOnlyDesign>(), std::make_unique<ContainerBuilder>());
    next.timerCallback();
    EXPECT_FALSE (next.performanceView->keyboard->keyFor (70)->pressed);
}

TEST_F (InstrumentEditorFixture, WithoutAPresetLibraryTheHeaderHidesThePresetBarAndTheTimerRuns)
{
    // This processor has no preset manager, so each call below runs with nothing to act on and is
    // only required to return.
    ASSERT_EQ (processor.getPresetManager(), nullptr);
    EXPECT_FALSE (editor->header->presetBar.isVisible());
    editor->timerCallback();
    editor->presetBrowserClosed();
    editor->favouritesChanged();
    editor->savePreset (nullptr);
    editor->deletePreset (nullptr);
    // The randomise button stays visible even though the preset bar is hidden.
    EXPECT_TRUE (editor->header->randomiseButton.isVisible());
}
