// The built plug-in's editor opened by a host, and the Standalone's window, looked at as the
// screen shows them and played with the pointer through the X server.
#include "tests/host/PluginHost.h"
#include "tests/hosteditor/EditorLandmarks.h"
#include "tests/hosteditor/XDisplayAccess.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace juce
{
    // Declared here so pumpFor can dispatch queued messages itself; the argument true asks it to
    // return when nothing is pending.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    namespace L = EditorLandmarks;

    // Runs the host's message loop (which also serves the plug-in's window and timers) for a while.
    void pumpFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        // Dispatches until the deadline; when a call reports nothing dispatched, the loop sleeps 5
        // ms instead of spinning.
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (5);
    }

    int distinctColours (const juce::Image& image)
    {
        std::set<juce::uint32> colours;
        // Samples every second row and column, a quarter of the pixels: a 1400 × 590 view gives
        // 700 × 295 = 206500 samples, and alpha is part of each key.
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return (int) colours.size();
    }

    // Snapshot names of the six tabs, indexed by page.
    const char* const pageNames[] = { "general", "fm", "filter-drive", "modulation", "motion", "effects" };

    struct HostEditorFixture : ::testing::Test
    {
        void SetUp() override
        {
            // The editor opens at its full size only on a screen at least 1750 wide (it takes
            // at most 80 % of it); the test command starts such a virtual screen.
            if (XDisplayAccess::screenArea().getWidth() < 1750 || ! XDisplayAccess::hasTestExtension())
                GTEST_SKIP() << "needs a screen 1750 pixels wide with the XTest extension (scripts/test.sh starts one)";

            // 80 % of a 1750-wide screen is 1400, the editor's full width in L::width. The
            // instance is prepared at 48 kHz with 256-sample blocks, matching renderPeak's
            // buffers, before the editor is created.
            instance = host.create (48000.0, 256);
            ASSERT_NE (instance, nullptr);
            instance->prepareToPlay (48000.0, 256);
            editor.reset (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            // Placed at the screen origin before being put on the desktop, so its whole area lies
            // on the screen, which capture requires.
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            // 1.5 s of message loop lets the window map and paint before any test looks at it.
            pumpFor (1500);
        }

        void TearDown() override
        {
            // The editor goes before the processor it belongs to, with a pump in between so
            // messages for its window are handled first.
            editor.reset();
            pumpFor (100);
            instance.reset();
        }

        // Landmarks are in editor coordinates; adding the editor's screen position turns them into
        // screen positions for XTest.
        juce::Point<int> onScreen (juce::Point<int> point) const { return editor->getScreenPosition() + point; }

        // A press, 50 ms of message loop, a release at the same point, then `settle` milliseconds
        // (400 by default) for the editor to react.
        void click (juce::Point<int> point, int settle = 400)
        {
            XDisplayAccess::press (onScreen (point));
            pumpFor (50);
            XDisplayAccess::release (onScreen (point));
            pumpFor (settle);
        }

        juce::Image capture()
        {
            auto image = XDisplayAccess::capture (*editor);
            // An invalid image is recorded as a test failure but still returned, so the caller's
            // own checks run too.
            EXPECT_TRUE (image.isValid());
            return image;
        }

        // The first parameter whose host name equals the identifier, or nullptr.
        juce::AudioProcessorParameter* parameter (const juce::String& identifier) const
        {
            for (auto* p : instance->getParameters())
                if (p->getName (1024) == identifier)
                    return p;
            return nullptr;
        }

        // The loudest sample of a few blocks, with an optional note held from the start.
        float renderPeak (bool playNote, int blocks = 8)
        {
            // 8 blocks of 256 samples at 48 kHz is 2048 samples, about 43 ms; the peak covers both
            // channels.
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            if (playNote)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, 0.8f), 0);
            float peak = 0.0f;
            for (int block = 0; block < blocks; ++block)
            {
                buffer.clear();
                instance->processBlock (buffer, midi);
                midi.clear();
                peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
            }
            // After measuring, all notes are switched off and 201 more blocks (51456 samples,
            // about 1.07 s) are rendered, so the notes' release has run on before the next call.
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            buffer.clear();
            instance->processBlock (buffer, midi);
            for (int block = 0; block < 200; ++block)
            {
                buffer.clear();
                midi.clear();
                instance->processBlock (buffer, midi);
            }
            return peak;
        }

        // The preset the instrument reports in its state (VST3 hosts keep it in the component's
        // part of the state, which holds the instrument's own XML).
        juce::String presetNameInState()
        {
            juce::MemoryBlock state;
            instance->getStateInformation (state);
            // Expects the state as XML with an IComponent child holding base64 data; anything else
            // gives an empty name.
            auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
            if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
                return {};
            juce::MemoryBlock component;
            component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
            // The instrument's XML follows a binary header.
            const std::string bytes ((const char*) component.getData(), component.getSize());
            // Finds the first PresetName=" in the raw bytes and returns the text up to the next
            // double quote, decoded as UTF-8.
            const std::string key = "PresetName=\"";
            const auto start = bytes.find (key);
            if (start == std::string::npos)
                return {};
            const auto from = start + key.size();
            return juce::String::fromUTF8 (bytes.data() + from, (int) (bytes.find ('"', from) - from));
        }

        PluginHost host;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
}

TEST_F (HostEditorFixture, OpensAtItsFullSizeWithSixDistinctPagesAndThePresetBrowser)
{
    EXPECT_EQ (editor->getWidth(), L::width);
    EXPECT_EQ (editor->getHeight(), L::height);

    std::vector<juce::Image> views;
    // Each tab is clicked, captured and written as a snapshot; then the browser is opened by
    // clicking the preset name, captured, and closed by a second click.
    for (int page = 0; page < 6; ++page)
    {
        click (L::pageTab (page));
        views.push_back (capture());
        GuiTest::writeSnapshot (views.back(), juce::String ("host-editor-page-") + juce::String (page + 1) + "-" + pageNames[page]);
    }
    click (L::presetName);
    views.push_back (capture());
    GuiTest::writeSnapshot (views.back(), "host-editor-preset-browser");
    click (L::presetName);

    // Seven views: each must be full size with more than 100 colours, and all 21 pairs must
    // differ.
    for (size_t i = 0; i < views.size(); ++i)
    {
        ASSERT_TRUE (views[i].isValid());
        EXPECT_EQ (views[i].getBounds(), juce::Rectangle<int> (0, 0, L::width, L::height));
        EXPECT_GT (distinctColours (views[i]), 100) << "view " << i << " shows more than a few flat colours";
        for (size_t j = 0; j < i; ++j)
            EXPECT_TRUE (GuiTest::differ (views[i], views[j])) << "views " << j << " and " << i;
    }
}

TEST_F (HostEditorFixture, AKnobTurnedWithTheMouseChangesTheSoundAndUndoRestoresIt)
{
    auto* volume = parameter ("Volume");
    ASSERT_NE (volume, nullptr);
    // The reference value and loudness are taken before the editor is touched.
    const float before = volume->getValue();
    const float loudBefore = renderPeak (true);
    ASSERT_GT (loudBefore, 0.01f);

    click (L::pageTab (0));
    XDisplayAccess::press (onScreen (L::volumeKnob));
    pumpFor (50);
    // Drags straight down in 12 steps of 8 pixels, to 96 pixels below the knob, where the button
    // is released.
    for (int step = 1; step <= 12; ++step)
    {
        XDisplayAccess::moveTo (onScreen (L::volumeKnob + juce::Point<int> (0, 8 * step)));
        pumpFor (20);
    }
    XDisplayAccess::release (onScreen (L::volumeKnob + juce::Point<int> (0, 96)));
    pumpFor (400);

    // The drag must lower the normalised volume by more than 0.05, and the peak must fall below 70
    // % of the earlier one.
    EXPECT_LT (volume->getValue(), before - 0.05f);
    EXPECT_LT (renderPeak (true), 0.7f * loudBefore) << "the turned-down volume plays quieter";

    click (L::undo);
    // One undo must bring back exactly the earlier value.
    EXPECT_FLOAT_EQ (volume->getValue(), before);
    EXPECT_GT (renderPeak (true), 0.85f * loudBefore) << "as loud as before, up to the voices' free-running phases";
}

TEST_F (HostEditorFixture, TheBrowserLoadsAFactoryPresetAndTheHeaderShowsItsName)
{
    // The top 57 pixels across the editor's width; createCopy gives the image its own pixels,
    // apart from the capture it was clipped from.
    const auto headerArea = juce::Rectangle<int> (0, 0, L::width, 57);
    const auto headerBefore = capture().getClippedImage (headerArea).createCopy();

    click (L::presetName);
    // With the browser open, visible rows 1 and 2 are at y 167 and 207; the preset name in the
    // state is read after each click.
    click (L::visiblePresetRow (1));
    const auto first = presetNameInState();
    click (L::visiblePresetRow (2));
    const auto second = presetNameInState();
    EXPECT_TRUE (second.isNotEmpty());
    EXPECT_NE (first, second) << "each click on another row loads that preset";

    GuiTest::writeSnapshot (capture(), "host-editor-preset-loaded");
    // Closes the browser before the header is captured again.
    click (L::presetName);
    const auto headerAfter = capture().getClippedImage (headerArea).createCopy();
    EXPECT_TRUE (GuiTest::differ (headerBefore, headerAfter)) << "the header shows the loaded preset's name";
}

TEST_F (HostEditorFixture, AKeyClickedOnTheKeyboardPlaysANoteTheEngineRenders)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The test adds no MIDI events to this buffer, so any sound has to come from the note the
    // on-screen keyboard sends.
    const auto peakOfBlocks = [&] {
        float peak = 0.0f;
        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            instance->processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
        }
        return peak;
    };
    // Nothing has played yet, so the output must be exactly zero.
    EXPECT_EQ (peakOfBlocks(), 0.0f);

    XDisplayAccess::press (onScreen (L::keyC4));
    // 200 ms of message loop lets the press reach the editor before rendering.
    pumpFor (200);
    EXPECT_GT (peakOfBlocks(), 0.01f);
    XDisplayAccess::release (onScreen (L::keyC4));
    pumpFor (100);
}

TEST (HostStandalone, OpensItsWindowWithTheEditor)
{
    if (XDisplayAccess::screenArea().getWidth() < 1750)
        GTEST_SKIP() << "needs a screen 1750 pixels wide (scripts/test.sh starts one)";

    juce::ChildProcess standalone;
    // Starts the Standalone binary as its own process, apart from this host.
    ASSERT_TRUE (standalone.start (juce::StringArray { ILVEX_STANDALONE_PATH }, 0));
    unsigned long window = 0;
    // Looks for its window every 100 ms, up to 200 tries, 20 s in all.
    for (int wait = 0; wait < 200 && window == 0; ++wait)
    {
        juce::Thread::sleep (100);
        window = XDisplayAccess::findWindowNamed ("Keltro Ilvex");
    }
    ASSERT_NE (window, 0u) << "no window named Keltro Ilvex";
    // Waits 2.5 s more so the window has drawn, and kills the process as soon as the pixels are
    // read.
    juce::Thread::sleep (2500);
    const auto image = XDisplayAccess::capture (window);
    standalone.kill();

    ASSERT_TRUE (image.isValid());
    GuiTest::writeSnapshot (image, "standalone-window");
    // At least the editor's size, since the window holds the editor.
    EXPECT_GE (image.getWidth(), L::width);
    EXPECT_GE (image.getHeight(), L::height);
    EXPECT_GT (distinctColours (image), 100);
}
