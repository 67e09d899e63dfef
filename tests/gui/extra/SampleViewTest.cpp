/*
 * Tests the sample view at two levels. SampleView alone is tested for file drag and drop against a
 * fake loader. SampleViewContainer, attached to SampleTestProcessor, is tested for following
 * parameters on refresh ticks, writing cursor drags as undo steps, zooming, coping with a partial
 * parameter list, concurrent writes and a rendered snapshot. AudioFiles writes real and broken
 * files into a temporary folder and removes it afterwards. FakeLoader counts questions and keeps
 * what it loads, so a test can see how far each file got.
 */
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/extra/SampleTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/SampleView.h"
#include "gui/extra/SampleViewContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
    using Id = SampleParameterList::Id;

    // Accepts what it is asked about (or not) and keeps every sound it is given.
    struct FakeLoader : SampleLoader
    {
        // Every question is counted, so tests can show that hovering never opens a file and that
        // only sounds that open reach the loader.
        bool canLoad (const juce::AudioFormatReader&) override
        {
            ++questions;
            return accepts;
        }

        // The reader is kept alive, so its channel count and length can still be checked after the
        // drop.
        void load (std::unique_ptr<juce::AudioFormatReader> reader) override { loaded.push_back (std::move (reader)); }

        bool accepts = true;
        int questions = 0;
        std::vector<std::unique_ptr<juce::AudioFormatReader>> loaded;
    };

    // Sound files and impostors in a temporary folder.
    struct AudioFiles
    {
        // The files are: a valid 1000-frame wav; a 48000-frame wav cut to its first 2000 bytes, so
        // its header promises more audio than the file holds; 5000 random bytes named .wav, seeded
        // so every run gets the same bytes; an .aiff holding only the text RIFF; and a plain text
        // file.
        AudioFiles()
        {
            folder.createDirectory();
            writeWav (wav, 1000);
            writeWav (truncated, 48000);
            juce::MemoryBlock whole;
            truncated.loadFileAsData (whole);
            truncated.replaceWithData (whole.getData(), 2000);
            juce::MemoryBlock noise;
            juce::Random random (3);
            for (int i = 0; i < 5000; ++i)
            {
                const auto byte = static_cast<juce::uint8> (random.nextInt (256));
                noise.append (&byte, 1);
            }
            garbage.replaceWithData (noise.getData(), noise.getSize());
            header.replaceWithText ("RIFF");
            text.replaceWithText ("not a sound");
        }

        ~AudioFiles() { folder.deleteRecursively(); }

        // Writes a stereo 16-bit wav at 44100 Hz, with a sine on the left channel and a constant
        // 0.5 on the right.
        static void writeWav (const juce::File& file, int frames)
        {
            juce::AudioBuffer<float> buffer (2, frames);
            for (int i = 0; i < frames; ++i)
            {
                buffer.setSample (0, i, std::sin (0.05f * (float) i));
                buffer.setSample (1, i, 0.5f);
            }
            std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
            // An ASSERT in a void helper returns from it early when no writer is made, so the file
            // is left without audio.
            ASSERT_NE (writer, nullptr);
            // The writer owns the stream once it is created, so the local pointer gives it up. The
            // writer then closes the file when it goes out of scope.
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        }

        // A fresh child of the temporary folder is made each run; the destructor deletes it
        // together with everything in it.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ilvex-samples", "");
        juce::File wav = folder.getChildFile ("sound.wav");
        juce::File truncated = folder.getChildFile ("cut.wav");
        juce::File garbage = folder.getChildFile ("noise.wav");
        juce::File header = folder.getChildFile ("header.aiff");
        juce::File text = folder.getChildFile ("notes.txt");
    };

    struct SampleViewFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        AudioFiles files;
        FakeLoader loader;
        SampleView view { nullptr };

        bool interested (const juce::File& file) { return view.isInterestedInFileDrag ({ file.getFullPathName() }); }

        // Follows a host's order: the view is asked first, and only a file it accepts is entered
        // and then dropped.
        void dragAndDrop (const juce::File& file)
        {
            const juce::StringArray paths { file.getFullPathName() };
            if (view.isInterestedInFileDrag (paths))
            {
                view.fileDragEnter (paths, 10, 10);
                view.filesDropped (paths, 10, 10);
            }
        }
    };
}

TEST_F (SampleViewFixture, WithoutALoaderEveryDragIsRefusedAndNothingIsOpened)
{
    // Without a loader the view refuses hovering, dropping and loading. A drop delivered anyway
    // sets no highlight.
    EXPECT_FALSE (interested (files.wav));
    dragAndDrop (files.wav);
    EXPECT_FALSE (view.loadFile (files.wav));
    view.filesDropped ({ files.wav.getFullPathName() }, 0, 0);
    EXPECT_FALSE (view.dragHighlight);
}

TEST_F (SampleViewFixture, AHoveringFileIsJudgedByItsNameAlone)
{
    view.loader = &loader;
    struct Case
    {
        juce::String path;
        bool expected;
    };
    // Files are judged by extension alone. The random-byte .wav and a missing file with an
    // upper-case FLAC extension pass. A text file, a name with no extension, a relative path and
    // an empty path fail.
    const Case cases[] = {
        { files.wav.getFullPathName(), true },
        { files.garbage.getFullPathName(), true }, // only a drop tells
        { files.folder.getChildFile ("missing.FLAC").getFullPathName(), true },
        { files.folder.getChildFile ("x.ogg").getFullPathName(), true },
        { files.text.getFullPathName(), false },
        { files.folder.getChildFile ("noextension").getFullPathName(), false },
        { "relative/sound.wav", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (view.isInterestedInFileDrag ({ c.path }), c.expected) << c.path;
    // An empty list of paths is refused as well.
    EXPECT_FALSE (view.isInterestedInFileDrag ({}));
    EXPECT_EQ (loader.questions, 0) << "nothing is opened while a file hovers";

    // Entering sets the highlight and leaving clears it, still without asking the loader anything.
    view.fileDragEnter ({ files.wav.getFullPathName() }, 1, 1);
    EXPECT_TRUE (view.dragHighlight);
    view.fileDragExit ({ files.wav.getFullPathName() });
    EXPECT_FALSE (view.dragHighlight);
    EXPECT_EQ (loader.questions, 0);
}

TEST_F (SampleViewFixture, ADropLoadsASoundOnceAndRefusesBrokenFiles)
{
    view.loader = &loader;
    // Only the valid wav is opened and handed over, with its two channels and 1000 frames. The
    // drop also clears the highlight.
    dragAndDrop (files.wav);
    ASSERT_EQ (loader.loaded.size(), 1u);
    EXPECT_EQ (loader.loaded[0]->numChannels, 2u);
    EXPECT_EQ (loader.loaded[0]->lengthInSamples, 1000);
    EXPECT_FALSE (view.dragHighlight);

    // Random bytes, a cut file, a bare RIFF, text and a missing file are each dropped. None of
    // them opens, so none reaches canLoad, and loadFile returns false for each.
    for (const auto& broken : { files.garbage, files.truncated, files.header, files.text, files.folder.getChildFile ("gone.wav") })
    {
        dragAndDrop (broken);
        EXPECT_FALSE (view.loadFile (broken)) << broken.getFileName();
    }
    EXPECT_EQ (loader.loaded.size(), 1u);
    EXPECT_EQ (loader.questions, 1) << "the loader is asked only about sounds that open";

    // A sound the loader declines is released by the view.
    loader.accepts = false;
    // The good wav opens, so canLoad is asked, but it answers no. loadFile then returns false and
    // the loader gains nothing.
    EXPECT_FALSE (view.loadFile (files.wav));
    EXPECT_EQ (loader.loaded.size(), 1u);
}

TEST (AudioFileWildcard, EveryExtensionOfEveryFormatInOrder)
{
    struct FakeFormat : juce::AudioFormat
    {
        // The extensions keep their leading dots, as JUCE formats list them.
        FakeFormat() : juce::AudioFormat ("Fake", juce::StringArray { ".wav", ".bwf" }) {}
        juce::Array<int> getPossibleSampleRates() override { return {}; }
        juce::Array<int> getPossibleBitDepths() override { return {}; }
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }
        juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool) override { return nullptr; }
        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override { return nullptr; }
        using juce::AudioFormat::createWriterFor;
    };

    juce::AudioFormatManager formats;
    // A manager with no formats gives an empty string.
    EXPECT_EQ (getAudioFileWildcard (formats), "");
    formats.registerFormat (new FakeFormat(), true);
    // Each extension becomes "*" followed by itself, joined with commas in registration order.
    EXPECT_EQ (getAudioFileWildcard (formats), "*.wav,*.bwf");

    SampleView view (nullptr);
    // The view's own formats put wav and bwf first, then aiff and aif, with flac and ogg among the
    // rest.
    const auto all = getAudioFileWildcard (view);
    EXPECT_TRUE (all.startsWith ("*.wav,*.bwf,*.aiff,*.aif,")) << all;
    EXPECT_TRUE (all.contains ("*.flac")) << all;
    EXPECT_TRUE (all.contains ("*.ogg")) << all;
}

namespace
{
    struct SampleContainerFixture : ::testing::Test
    {
        SampleContainerFixture()
        {
            // Bounds come first, then attach and one refresh, so the cursors and waveforms show
            // the state before any test step.
            container.setBounds (0, 0, 400, 200);
            container.attach (processor.parameters);
            container.refresh();
        }

        SampleCursor& cursor (int index) { return *container.sampleView.controlView().cursors[(std::size_t) index]; }
        float cursorLine (int index)
        {
            auto& c = cursor (index);
            // A cursor draws its line on its left or right edge according to its kind, so the
            // line's x is read from the matching side.
            return (float) (c.kind == SampleCursor::lineOnLeft ? c.getX() : c.getRight());
        }

        ScopedEditorScale scale { 590.0f };
        SampleTestProcessor processor;
        SampleViewContainer container { processor.displayDescriptor(), processor.sampleParameters(), "SAMPLE" };
    };
}

TEST_F (SampleContainerFixture, AttachShowsThePresentStateAtOnce)
{
    auto& controls = container.sampleView.controlView();
    // Defaults of 10, 90 and 40 percent become positions 0.1, 0.9 and 0.4. Mode 0 with loop on
    // shows the loop, slope 50 gives 0.5, and 0 dB gives a linear gain of 1.
    EXPECT_FLOAT_EQ (cursor (0).position, 0.1f);
    EXPECT_FLOAT_EQ (cursor (1).position, 0.9f);
    EXPECT_FLOAT_EQ (cursor (2).position, 0.4f);
    EXPECT_TRUE (controls.loopShown);
    EXPECT_TRUE (cursor (2).isVisible());
    EXPECT_FLOAT_EQ (controls.slope, 0.5f);
    for (auto& waveform : container.sampleView.window.waveforms)
    {
        EXPECT_FLOAT_EQ (waveform->regionStart, 0.1f);
        EXPECT_FLOAT_EQ (waveform->regionEnd, 0.9f);
        EXPECT_FLOAT_EQ (waveform->gain, 1.0f);
    }
    // Each cursor's line sits at its position, whichever edge carries it.
    const float width = (float) controls.getWidth();
    // Each line must sit within a pixel of 0.1 and 0.9 of the control view's width.
    EXPECT_NEAR (cursorLine (0), 0.1f * width, 1.0f);
    EXPECT_NEAR (cursorLine (1), 0.9f * width, 1.0f);
}

TEST_F (SampleContainerFixture, ChangesBetweenTicksAreAppliedOnceWithTheNewerValue)
{
    // Two writes reach the start cursor before a tick, so only the newer one, 30 percent, shows
    // after the refresh. The 6 dB gain becomes 10^(6/20) ≈ 1.995 linear, and reverse reaches the
    // second lane as well.
    processor.set (Id::cursor1, 20.0f);
    processor.set (Id::cursor1, 30.0f);
    processor.set (Id::gain, 6.0f);
    processor.set (Id::reverse, 1.0f);
    EXPECT_FLOAT_EQ (cursor (0).position, 0.1f) << "nothing changes before the tick";
    container.refresh();
    EXPECT_FLOAT_EQ (cursor (0).position, 0.3f);
    EXPECT_NEAR (container.sampleView.window.waveforms[0]->gain, std::pow (10.0f, 0.3f), 1.0e-5f);
    EXPECT_TRUE (container.sampleView.window.waveforms[1]->reversed);

    // Applied once: the next tick does not apply the value again.
    cursor (0).position = 0.77f;
    container.refresh();
    EXPECT_FLOAT_EQ (cursor (0).position, 0.77f);

    // A parameter the view does not follow changes nothing.
    processor.set (Id::unrelated, 55.0f);
    container.refresh();
    EXPECT_FLOAT_EQ (cursor (0).position, 0.77f);
}

TEST_F (SampleContainerFixture, ModeAndLoopDecideTheLoopRegion)
{
    struct Case
    {
        float mode, loop, slope;
        bool shown;
        float expectedSlope;
    };
    // Mode 0 follows the loop switch and turns slope 50 into 0.5. Mode 1 shows the loop with slope
    // 0. Mode 2 hides the loop even with the switch on. The third cursor's visibility follows the
    // loop.
    const Case cases[] = {
        { 0.0f, 1.0f, 50.0f, true, 0.5f },
        { 0.0f, 0.0f, 50.0f, false, 0.5f },
        { 1.0f, 1.0f, 80.0f, true, 0.0f },  // drawn as a rectangle whatever the slope
        { 2.0f, 1.0f, 80.0f, false, 0.0f }, // hidden whatever the loop says
    };
    auto& controls = container.sampleView.controlView();
    for (const auto& c : cases)
    {
        processor.set (Id::mode, c.mode);
        processor.set (Id::loop, c.loop);
        processor.set (Id::slope, c.slope);
        // One refresh takes in all three writes of a case.
        container.refresh();
        EXPECT_EQ (controls.loopShown, c.shown) << c.mode << " " << c.loop;
        EXPECT_EQ (cursor (2).isVisible(), c.shown) << c.mode << " " << c.loop;
        EXPECT_FLOAT_EQ (controls.slope, c.expectedSlope) << c.mode << " " << c.loop;
    }
}

TEST_F (SampleContainerFixture, ACursorDragWritesItsParameterAsOneUndoStep)
{
    GuiTest::SyntheticMouse mouse (container);
    const auto view = container.sampleView.getBoundsInParent();
    // The cursor's centre plus the view's position gives the point in container coordinates that
    // the synthetic mouse needs.
    const auto start = cursor (1).getBoundsInParent().getCentre().toFloat() + view.getPosition().toFloat();
    const auto y = start.y;

    // The state records changes on its timer; copyState runs that step between the moves, as
    // the timer would during a slow drag.
    mouse.press (start);
    EXPECT_TRUE (cursor (1).dragging);
    for (float share : { 0.5f, 0.55f, 0.6f })
    {
        // The end cursor, starting at 90 percent, is dragged to 0.5, 0.55 and 0.6 of the view
        // width, so the parameter ends near 60.
        mouse.drag ({ (float) view.getX() + share * (float) view.getWidth(), y });
        processor.parameters.copyState();
    }
    mouse.release ({ (float) view.getX() + 0.6f * (float) view.getWidth(), y });
    EXPECT_FALSE (cursor (1).dragging);
    EXPECT_NEAR (processor.plainValue (Id::cursor2), 60.0f, 0.5f);
    container.refresh();
    EXPECT_NEAR (cursorLine (1), 0.6f * (float) view.getWidth(), 1.5f);

    // The constructor left the history empty, so one undo back to 90 with nothing left proves the
    // three moves formed a single step.
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::cursor2), 90.0f) << "the whole drag is one step";
    EXPECT_FALSE (processor.undo().canUndo());

    // Past the edges the cursor stops at 0 and 1.
    const auto second = cursor (0).getBoundsInParent().getCentre().toFloat() + view.getPosition().toFloat();
    mouse.press (second);
    // Within one press, moving to 300 pixels left of the container and then 3000 pixels to the
    // right holds the start cursor at 0 and then 100 percent.
    mouse.drag ({ -300.0f, y });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::cursor1), 0.0f);
    mouse.drag ({ 3000.0f, y });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::cursor1), 100.0f);
    mouse.release ({ 3000.0f, y });
    processor.parameters.copyState();

    // The right button moves nothing.
    const float before = processor.plainValue (Id::cursor1);
    // A right-button press on the start cursor, followed by a drag, leaves its value as it was.
    mouse.press (cursor (0).getBoundsInParent().getCentre().toFloat() + view.getPosition().toFloat(), juce::ModifierKeys::rightButtonModifier);
    mouse.drag ({ 200.0f, y });
    mouse.release ({ 200.0f, y });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::cursor1), before);
}

TEST_F (SampleContainerFixture, AVerticalDragOutsideTheCursorsZooms)
{
    GuiTest::SyntheticMouse mouse (container);
    const auto area = container.sampleView.getBoundsInParent().toFloat();
    // A quarter of the width, 2 pixels below the top, lies between the cursors at 0.1 and 0.4. The
    // press therefore starts a zoom rather than a cursor drag and shows the zoom marker.
    const juce::Point<float> press { area.getX() + 0.25f * area.getWidth(), area.getY() + 2.0f };
    mouse.press (press);
    EXPECT_TRUE (container.sampleView.controlView().zoomMarkerShown);
    // Dragging down by a quarter of the height widens the visible area to about 1.75. The window
    // becomes wider than the view, and the waveforms no longer reach the sound's end.
    mouse.drag (press + juce::Point<float> (0.0f, 0.25f * area.getHeight()));
    mouse.release (press + juce::Point<float> (0.0f, 0.25f * area.getHeight()));
    EXPECT_FALSE (container.sampleView.controlView().zoomMarkerShown);
    EXPECT_NEAR (container.sampleView.visibleArea.getWidth(), 1.75f, 0.05f);
    EXPECT_GT (container.sampleView.window.getWidth(), container.sampleView.getWidth());
    EXPECT_LT (container.sampleView.window.waveforms[0]->visibleEnd, 1.0f);

    // The next refresh takes the reset request: it clears the flag, returns the area's width to 1
    // and fits the window back to the view.
    container.sampleView.zoomResetRequested = true;
    container.refresh();
    EXPECT_FALSE (container.sampleView.zoomResetRequested);
    EXPECT_FLOAT_EQ (container.sampleView.visibleArea.getWidth(), 1.0f);
    EXPECT_EQ (container.sampleView.window.getBounds(), container.sampleView.getLocalBounds());
}

TEST (SampleViewContainer, FewerThanEightParametersShowWhatTheyHave)
{
    ScopedEditorScale scale (590.0f);
    SampleTestProcessor processor;
    // Only three entries remain: reverse, a null entry and the start cursor. Cursor moves that
    // have no entry write nothing, and without mode and loop the loop stays hidden.
    auto list = processor.sampleParameters();
    list.resize (3);
    list[1] = nullptr;
    SampleViewContainer container (nullptr, list, "SAMPLE");
    container.setBounds (0, 0, 300, 120);
    container.attach (processor.parameters);
    container.refresh();
    container.cursor1Moved (0.5f);
    container.cursor2Moved (0.5f); // no parameter handed over: nothing written
    container.cursor3Moved (0.5f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::cursor1), 50.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::cursor2), 90.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::cursor3), 40.0f);
    EXPECT_FALSE (container.sampleView.controlView().loopShown);
}

// Run by the ThreadSanitizer script with the other concurrency tests.
TEST (ConcurrentParameterChange, SampleViewValuesFromTheAudioThreadAppearOnTheNextRefresh)
{
    ScopedEditorScale scale (590.0f);
    SampleTestProcessor processor;
    SampleViewContainer container (nullptr, processor.sampleParameters(), "SAMPLE");
    container.setBounds (0, 0, 300, 120);
    container.attach (processor.parameters);

    // The audio thread writes 201 rounds while the message thread refreshes 100 times. The last
    // round, 200, writes cursor 200 % 100 = 0, mode 200 % 3 = 2 and gain 200 % 24 = 8.
    std::thread audio ([&] {
        for (int round = 0; round <= 200; ++round)
        {
            processor.set (Id::cursor1, (float) (round % 100));
            processor.set (Id::mode, (float) (round % 3));
            processor.set (Id::gain, (float) (round % 24));
        }
    });
    for (int tick = 0; tick < 100; ++tick)
        container.refresh();
    audio.join();
    // After the join, one more refresh must show the final values.
    container.refresh();
    EXPECT_FLOAT_EQ (container.sampleView.controlView().cursors[0]->position, 0.0f);
    EXPECT_EQ (container.modeValue, 2);
}

TEST (SampleViewContainer, Snapshot)
{
    ScopedEditorScale scale (590.0f);
    SampleTestProcessor processor;
    SampleViewContainer container (processor.displayDescriptor(), processor.sampleParameters(), "SAMPLE");
    container.setBounds (0, 0, 480, 220);
    container.attach (processor.parameters);

    // Two 48000-sample sines, the left fading out and the right fading in, make the two lanes look
    // clearly different.
    std::vector<float> left (48000), right (48000);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        const float t = (float) i / (float) left.size();
        left[i] = std::sin (0.02f * (float) i) * (1.0f - t) * 0.9f;
        right[i] = std::sin (0.005f * (float) i) * t * 0.8f;
    }
    auto& waveforms = container.sampleView.window.waveforms;
    waveforms[0]->setSamples (left.data(), left.size());
    waveforms[1]->setSamples (right.data(), right.size());
    for (auto& waveform : waveforms)
    {
        waveform->buildPath();
        waveform->pathDirty = true;
    }
    auto& heads = container.sampleView.window.readHeads;
    // Two heads at 0.55, one on each lane, lie under a position line at the same place.
    heads.positionLines.push_back ({ 0.55f, 0.8f });
    heads.heads.push_back ({ 0, 0.55f, 0.2f, 1.0f });
    heads.heads.push_back ({ 1, 0.55f, -0.1f, 0.6f });
    container.refresh();

    const auto image = GuiTest::render (container);
    GuiTest::writeSnapshot (image, "sample-view");
    const auto view = container.sampleView.getBoundsInParent();
    // Loop region tint between cursor 3 and cursor 2, no tint left of cursor 1.
    const auto tinted = GuiTest::pixel (image, view.getX() + (int) (0.7f * (float) view.getWidth()), view.getY() + 4);
    EXPECT_GT (tinted.getBlue(), GuiTest::background.getBlue() + 8) << GuiTest::hex (tinted);
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, view.getX() + 20, view.getY() + 4), GuiTest::background, 6));
}
