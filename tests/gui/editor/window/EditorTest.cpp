/*
 * Opens the real editor that the processor creates, over temporary preset and settings folders,
 * and checks it end to end. The editor builds containers from the design's descriptions into
 * sections on pages, writes its units to the static UIScale, and keeps size and page in the
 * processor so that a reopened editor restores them. On each timerCallback it carries parameter,
 * preset and header changes to the screen. Several tests change parameters on another thread and
 * then tick, because the displays change only on the timer.
 */
#include "gui/editor/design/IlvexDesign.h"
#include "gui/editor/design/Page.h"
#include "gui/editor/design/Section.h"
#include "gui/editor/window/EditorSizing.h"
#include "gui/editor/window/InstrumentEditor.h"

#include "engine/core/FmParameterIds.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TemporaryLocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace P = FmParameterId;

namespace
{
    // The instrument's own editor, as the host gets it from the processor, over preset and
    // settings folders of its own.
    struct RealEditorFixture : ::testing::Test
    {
        // Prepared so that the audio thread in the open-and-close test can call processBlock.
        RealEditorFixture() { processor->prepareToPlay (48000.0, 256); }

        std::unique_ptr<InstrumentEditor> open()
        {
            // createEditor returns the base editor type. The dynamic_cast yields null for any
            // other type, which the tests assert against, and the unique_ptr takes ownership.
            return std::unique_ptr<InstrumentEditor> (dynamic_cast<InstrumentEditor*> (processor->createEditor()));
        }

        // As a first editor on a display wide enough for the design size.
        void storeDesignSize()
        {
            // A stored size makes open use these fields instead of a size worked out from the
            // display, so the layout numbers below are fixed.
            processor->hasEditorSize = true;
            processor->editorWidth = 1400.0f;
            processor->editorHeight = 590.0f;
            processor->editorInitialHeight = 590.0f;
        }

        juce::RangedAudioParameter& host (int id)
        {
            // The host parameter is found by the name the kernel's descriptor holds for the id.
            const auto* descriptor = processor->getKernel().getParameterList()->getDescriptor (id);
            return *processor->parameters.getParameter (juce::String (descriptor->name));
        }

        void setPlain (int id, float value)
        {
            auto& parameter = host (id);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        }

        TemporaryLocations temporary;
        // Declared after temporary, so the locations exist when the processor is built.
        std::unique_ptr<IlvexProcessor> processor = std::make_unique<IlvexProcessor> (temporary.locations);
    };

    // Counts the repaints the editor and everything shown inside it ask for: a child's request
    // passes through every visible parent on its way to the window.
    struct RepaintCounter : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // ++requests is at least 1, so the image always reports the request as handled while
        // counting it.
        bool invalidateAll() override { return ++requests > 0; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++requests > 0; }
        void releaseResources() override {}
        int requests = 0;
    };

    // The containers that the filter on/off state dims.
    const std::vector<int> filterControls { P::FilterKeyboard, P::FilterEnvelope, P::FilterCutoff, P::FilterType,
                                            P::DoubleFilter };
}

TEST_F (RealEditorFixture, BuildsEveryDescribedContainerIntoItsSection)
{
    storeDesignSize();
    const auto editor = open();
    ASSERT_NE (editor, nullptr);

    int described = 0;
    // Only descriptions that produce a container are counted, and the sum must match
    // containers.size() exactly.
    for (const auto& [id, description] : editor->design->controlDescriptions)
    {
        if (! description.producesContainer())
            continue;
        ++described;
        auto* container = editor->getContainer (id);
        ASSERT_NE (container, nullptr) << id;
        EXPECT_EQ (container->delegate, editor.get()) << id;
    }
    // Every container a section lists sits in a section that lists it, tinted in its colour.
    for (auto* page : editor->design->pages)
    {
        for (const auto& slot : page->slots)
        {
            for (const int id : slot.section->getParameterIds())
            {
                auto* container = editor->getContainer (id);
                ASSERT_NE (container, nullptr) << id;
                auto* section = dynamic_cast<Section*> (container->getParentComponent());
                ASSERT_NE (section, nullptr) << id;
                const auto ids = section->getParameterIds();
                EXPECT_NE (std::find (ids.begin(), ids.end(), id), ids.end()) << id;
                EXPECT_EQ (editor->design->controlDescriptions.get (id).colour, section->description.colour) << id;
            }
        }
    }
    EXPECT_EQ ((int) editor->containers.size(), described);
    // Parameters without a description gained the default one.
    EXPECT_EQ ((int) editor->design->controlDescriptions.size(), processor->getKernel().getParameterList()->size());

    // Opening an editor turns on the kernel's display and the processor's mirror. Closing it turns
    // both off again, as the open-and-close test checks.
    EXPECT_TRUE (processor->getKernel().displayEnabled);
    EXPECT_TRUE (processor->mirrorEnabled);
    EXPECT_TRUE (editor->pageSelector->isVisible());
    EXPECT_EQ (editor->pageSelector->tabs.size(), 6u);
    EXPECT_EQ (editor->header->presetBrowser->getParentComponent(), editor.get());
    EXPECT_FALSE (editor->header->presetBrowser->isVisible());
    EXPECT_FALSE (editor->controlEditorOverlay->isVisible());

    editor->timerCallback();
    const auto image = GuiTest::render (*editor);
    GuiTest::writeSnapshot (image, "editor-1400x590");
    // The header shows the default preset's name over the panel grey; the page is drawn.
    EXPECT_TRUE (editor->header->presetNameButton.getButtonText().isNotEmpty());
    // The band from y 100 to 500 lies in the page area. More than 10000 pixels that stray from the
    // panel grey by more than 8 mean the page was drawn.
    EXPECT_GT (GuiTest::countPixels (image, { 0, 100, 1400, 400 }, [] (juce::Colour c) { return ! GuiTest::near (c, GuiTest::background, 8); }),
               10000);
}

TEST_F (RealEditorFixture, At1400By590TheUnitsAndTheLayoutFollowTheDesign)
{
    storeDesignSize();
    const auto editor = open();

    EXPECT_FLOAT_EQ (UIScale::initialHeight, 590.0f);
    EXPECT_FLOAT_EQ (UIScale::currentHeight, 590.0f);
    EXPECT_FLOAT_EQ (UIScale::lineUnit, 2.4583333f);
    EXPECT_FLOAT_EQ (UIScale::fontUnit, 32.777779f);
    EXPECT_FLOAT_EQ (UIScale::marginUnit, 3.6055555f);
    EXPECT_FLOAT_EQ (UIScale::headerHeight, 57.361111f);
    EXPECT_FLOAT_EQ (UIScale::pageSelectorHeight, 40.972221f);
    EXPECT_FLOAT_EQ (UIScale::keyboardHeight, 81.944443f);
    EXPECT_FLOAT_EQ (UIScale::contentFraction, 0.69444448f);

    // Heights truncate: header 57.36 → 57, selector 40.97 → 40, keyboard 81.94 → 81. The page
    // height is 0.6944 × 590 = 409.7 → 409. The overlay starts under the header and reaches the
    // keyboard: 57 + 451 = 508.
    EXPECT_EQ (editor->header->getBounds(), juce::Rectangle<int> (0, 0, 1400, 57));
    EXPECT_EQ (editor->pageSelector->getBounds(), juce::Rectangle<int> (0, 57, 1400, 40));
    for (auto* page : editor->design->pages)
        EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 98, 1400, 409));
    EXPECT_EQ (editor->performanceView->getBounds(), juce::Rectangle<int> (0, 508, 1400, 81));
    EXPECT_EQ (editor->controlEditorOverlay->getBounds(), juce::Rectangle<int> (0, 57, 1400, 451));

    auto* constrainer = editor->getConstrainer();
    EXPECT_EQ (constrainer->getMinimumWidth(), 700);
    EXPECT_EQ (constrainer->getMinimumHeight(), 295);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1680);
    EXPECT_EQ (constrainer->getMaximumHeight(), 708);
    // The constrainer holds the sizing limits and the design's aspect ratio, so resizing cannot
    // distort the layout.
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1400.0 / 590.0, 1.0e-6);
}

TEST_F (RealEditorFixture, AReopenedEditorKeepsSizePageAndItsOwnUnits)
{
    // Works out the first size the way the editor does, from the primary display's width, or
    // nullopt when there is none.
    const auto expected = EditorSizing::initialSizeFor (IlvexDesign(), [] {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? std::optional<float> ((float) display->userArea.getWidth()) : std::nullopt;
    }());
    {
        const auto first = open();
        EXPECT_EQ (first->getWidth(), (int) expected.x);
        EXPECT_EQ (first->getHeight(), (int) expected.y);
        EXPECT_FLOAT_EQ (UIScale::initialHeight, expected.y);
        // Closing at the end of this block stores the new size and page in the processor.
        first->setSize (1000, 421);
        first->pageSelected (3);
    }
    EXPECT_TRUE (processor->hasEditorSize);
    EXPECT_FLOAT_EQ (processor->editorWidth, 1000.0f);
    EXPECT_EQ (processor->currentPage, 3);

    // Another instance's first editor wrote its own units meanwhile.
    EditorSizing::scaleFor (300.0f, false, false).apply();

    const auto second = open();
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (0, 0, 1000, 421));
    // The second editor rewrites the units from the stored first height, not from the 300 just
    // applied. Only currentHeight takes the new 421, so the keyboard is still 50 × first height /
    // 360.
    EXPECT_FLOAT_EQ (UIScale::initialHeight, expected.y);
    EXPECT_FLOAT_EQ (UIScale::currentHeight, 421.0f);
    EXPECT_FLOAT_EQ (UIScale::keyboardHeight, 50.0f * expected.y / 360.0f);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (second->design->pages[(std::size_t) i]->isVisible(), i == 3) << i;
        EXPECT_EQ (second->pageSelector->tabs[(std::size_t) i]->getToggleState(), i == 3) << i;
    }
}

TEST_F (RealEditorFixture, AStoredPageOutsideTheDesignShowsTheNearestPage)
{
    struct Case
    {
        int stored, shown;
    };
    // A stored page is held within 0 to 5 (7 → 5, -2 → 0), and the processor is set to the page
    // actually shown.
    for (const auto c : { Case { 7, 5 }, Case { -2, 0 }, Case { 2, 2 } })
    {
        processor->currentPage = c.stored;
        const auto editor = open();
        EXPECT_EQ (processor->currentPage, c.shown) << c.stored;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (editor->design->pages[(std::size_t) i]->isVisible(), i == c.shown) << c.stored;
    }
}

TEST_F (RealEditorFixture, PageTabsSwitchPagesAndMoveSharedSections)
{
    const auto editor = open();
    editor->pageSelected (4);
    auto& pages = editor->design->pages;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (pages[(std::size_t) i]->isVisible(), i == 4) << i;
    // Sections that pages share are moved onto the page being shown.
    for (const auto& slot : pages[4]->slots)
        EXPECT_EQ (slot.section->getParentComponent(), pages[4]);
    EXPECT_EQ (processor->currentPage, 4);

    // A page outside the design is ignored: both page and stored value stay at 4.
    editor->pageSelected (9);
    EXPECT_EQ (processor->currentPage, 4);
    EXPECT_TRUE (pages[4]->isVisible());
}

TEST_F (RealEditorFixture, FilterStateChangedOnAnotherThreadDimsTheFilterControlsWithinTwoTicks)
{
    setPlain (P::FilterState, 1.0f);
    const auto editor = open();
    editor->timerCallback();
    for (const int id : filterControls)
        ASSERT_FALSE (editor->getContainer (id)->dimmed) << id;

    for (const float value : { 0.0f, 1.0f })
    {
        // Joining before ticking means the change is complete; the rule must reach the containers
        // within two ticks.
        std::thread automation ([this, value] { setPlain (P::FilterState, value); });
        automation.join();
        editor->timerCallback();
        editor->timerCallback();
        const bool dim = value == 0.0f;
        for (const int id : filterControls)
        {
            auto* container = editor->getContainer (id);
            EXPECT_EQ (container->dimmed, dim) << id;
            // Dimming fades the label text: alpha 0x66 while dimmed, full 0xff otherwise.
            EXPECT_EQ (container->label.findColour (juce::Label::textColourId).getAlpha(), dim ? 0x66 : 0xff) << id;
        }
    }
}

TEST_F (RealEditorFixture, AChangeBeforeTheFirstTickIsNotLost)
{
    setPlain (P::ChorusState, 1.0f);
    const auto editor = open();
    // Chorus on at opening, so the mix starts undimmed. The change made before any tick must still
    // dim it on the first tick.
    EXPECT_FALSE (editor->getContainer (P::ChorusMix)->dimmed);
    setPlain (P::ChorusState, 0.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->getContainer (P::ChorusMix)->dimmed);
}

TEST_F (RealEditorFixture, AnIdleTickRepaintsNothing)
{
    const auto editor = open();
    editor->setVisible (true);
    auto* counter = new RepaintCounter();
    editor->setCachedComponentImage (counter); // the editor owns it

    const auto tick = [&] (int count) {
        for (int i = 0; i < count; ++i)
        {
            editor->timerCallback();
            GuiTest::dispatchPendingMessages();
        }
    };
    // The first three ticks let the display settle before counting starts.
    tick (3);
    counter->requests = 0;
    tick (10);
    EXPECT_EQ (counter->requests, 0);

    // A change shows: the first operator's frequency controls switch over.
    setPlain (P::Operator1Mode, host (P::Operator1Mode).getValue() > 0.5f ? 0.0f : 1.0f);
    tick (2);
    EXPECT_GT (counter->requests, 0);
    counter->requests = 0;
    tick (10);
    EXPECT_EQ (counter->requests, 0);
}

TEST_F (RealEditorFixture, OpenedAndClosedTwentyTimesWhileAnotherThreadRendersAndAutomates)
{
    std::atomic<bool> running { true };
    std::thread audio ([this, &running] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        auto& filter = host (P::FilterState);
        auto& cutoff = host (P::FilterCutoff);
        auto& sync = host (P::Lfo1SyncMode);
        // A note on every 8th block, and its note off 4 blocks later: 48 + (n - 4) % 24 is the
        // note started at block n - 4. The pitch wheel stays within 0 to 16383. Filter state,
        // cutoff and sync move after every block.
        for (int n = 0; running; ++n)
        {
            midi.clear();
            if (n % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8) 100), 0);
            if (n % 8 == 4)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (n - 4) % 24), 10);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (n * 997) % 16384), 20);
            processor->processBlock (buffer, midi);
            filter.setValueNotifyingHost ((float) (n % 2));
            cutoff.setValueNotifyingHost ((float) (n % 100) / 100.0f);
            sync.setValueNotifyingHost ((float) (n % 3) / 2.0f);
        }
    });

    // Each round opens, ticks, plays a key and closes while audio and automation keep running, and
    // checks that closing turns the display and mirror off each time.
    for (int round = 0; round < 20; ++round)
    {
        auto editor = open();
        ASSERT_NE (editor, nullptr);
        for (int tick = 0; tick < 3; ++tick)
        {
            editor->timerCallback();
            GuiTest::dispatchPendingMessages();
        }
        editor->pianoKeyPressed (60 + round);
        editor.reset();
        EXPECT_FALSE (processor->getKernel().displayEnabled);
        EXPECT_FALSE (processor->mirrorEnabled);
        GuiTest::dispatchPendingMessages();
    }
    running = false;
    audio.join();
}

TEST_F (RealEditorFixture, UndoRedoAndRandomiseThroughTheHeader)
{
    const auto editor = open();
    // Clearing the history leaves undo disabled after the tick.
    processor->getUndoManager().clearUndoHistory();
    editor->timerCallback();
    EXPECT_FALSE (editor->header->undoButton.isEnabled());
    editor->undo(); // nothing to undo: nothing happens

    const float before = host (P::ChorusMix).getValue();
    // A new transaction makes the chorus change a separate undo step.
    processor->getUndoManager().beginNewTransaction();
    setPlain (P::ChorusMix, 12.0f);
    processor->parameters.copyState(); // the state takes host values on its own timer
    editor->timerCallback();
    EXPECT_TRUE (editor->header->undoButton.isEnabled());
    EXPECT_FALSE (editor->header->redoButton.isEnabled());

    editor->undo();
    EXPECT_FLOAT_EQ (host (P::ChorusMix).getValue(), before);
    editor->timerCallback();
    EXPECT_FALSE (editor->header->undoButton.isEnabled());
    EXPECT_TRUE (editor->header->redoButton.isEnabled());
    editor->redo();
    EXPECT_NEAR (host (P::ChorusMix).convertFrom0to1 (host (P::ChorusMix).getValue()), 12.0f, 0.01f);

    // The whole state is compared as XML. A single undo after randomising brings the mix back to
    // 12, so the randomisation is one undo step.
    const auto state = processor->parameters.copyState().toXmlString();
    editor->randomiseParameters();
    EXPECT_NE (processor->parameters.copyState().toXmlString(), state);
    editor->undo();
    EXPECT_NEAR (host (P::ChorusMix).convertFrom0to1 (host (P::ChorusMix).getValue()), 12.0f, 0.01f);
}

TEST_F (RealEditorFixture, PresetActionsReachTheLibraryAndShowInTheHeader)
{
    const auto editor = open();
    auto& manager = *processor->getPresetManager();

    editor->savePresetAs ("my sound", { "bass" });
    ASSERT_NE (manager.currentPreset, nullptr);
    // The name is stored in capitals: "my sound" becomes "MY SOUND".
    EXPECT_EQ (manager.currentPreset->name, "MY SOUND");
    EXPECT_EQ (manager.selectedPreset, manager.currentPreset);
    editor->timerCallback();
    EXPECT_EQ (editor->header->presetNameButton.getButtonText(), "MY SOUND");
    const auto& shown = editor->header->presetList;
    EXPECT_NE (std::find (shown.begin(), shown.end(), manager.currentPreset), shown.end());

    // Overwriting is saving again under the preset's own name and categories.
    setPlain (P::ChorusMix, 33.0f);
    editor->savePreset (manager.currentPreset);
    EXPECT_EQ (manager.currentPreset->name, "MY SOUND");
    EXPECT_FALSE (manager.isModified);

    // The search "my so" leaves exactly the saved preset in the header list. An empty search
    // restores the full list.
    editor->searchTextChanged ("my so");
    EXPECT_EQ (editor->header->presetList, std::vector<Preset*> { manager.currentPreset });
    editor->searchTextChanged ({});

    auto* saved = manager.currentPreset;
    editor->deletePreset (saved);
    // Deleting the current preset clears currentPreset and drops it from the header list.
    EXPECT_EQ (manager.currentPreset, nullptr);
    for (const auto* preset : editor->header->presetList)
        EXPECT_NE (preset->name, "MY SOUND");

    // The list changed by the library (a scan, a re-sort) reaches the header on the next tick.
    manager.presetListChanged = true;
    editor->timerCallback();
    // The tick consumes the library's flag, so a list change is carried to the header once.
    EXPECT_FALSE (manager.presetListChanged);
}

TEST_F (RealEditorFixture, ClosingTheBrowserRereadsFavouritesAnotherInstanceSaved)
{
    const auto editor = open();
    auto* preset = processor->getPresetManager()->getFilteredPresets().at (3);
    ASSERT_FALSE (preset->isFavourite);
    {
        // A second processor over the same folders marks the same preset a favourite and saves.
        // Only closing the browser makes this instance reread the file.
        IlvexProcessor other (temporary.locations);
        auto* same = other.getPresetManager()->getFilteredPresets().at (3);
        same->setFavourite (true);
        other.getPresetManager()->saveFavourites();
    }
    editor->presetBrowserClosed();
    EXPECT_TRUE (preset->isFavourite);
}

TEST_F (RealEditorFixture, ValueEntryShowsOnePanelPerValueAndAtMostTwo)
{
    const auto editor = open();
    auto* list = processor->getKernel().getParameterList();
    auto& overlay = *editor->controlEditorOverlay;

    // Entries without a parameter are skipped. A list holding only such entries shows no overlay.
    editor->showControlEditor ({ { "NOTHING", nullptr } });
    EXPECT_FALSE (overlay.isVisible());

    editor->showControlEditor ({ { "MIX", list->getParameter (P::ChorusMix) } });
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.panels[0]->isVisible());
    EXPECT_FALSE (overlay.panels[1]->isVisible());
    ASSERT_EQ (overlay.targets.size(), 1u);
    EXPECT_EQ (overlay.targets[0].hostParameter, &host (P::ChorusMix));

    // The null entry is skipped and only the first two real ones get panels, cutoff and resonance;
    // the mix is dropped.
    editor->showControlEditor ({ { "CUTOFF", list->getParameter (P::FilterCutoff) }, { "NOTHING", nullptr }, { "RES", list->getParameter (P::FilterResonance) }, { "MIX", list->getParameter (P::ChorusMix) } });
    EXPECT_TRUE (overlay.panels[0]->isVisible() && overlay.panels[1]->isVisible());
    ASSERT_EQ (overlay.targets.size(), 2u);
    EXPECT_EQ (overlay.targets[1].hostParameter, &host (P::FilterResonance));
}

TEST_F (RealEditorFixture, TheHeaderTakesTheHelpAddressAndVersionOnTheNextTick)
{
    const auto editor = open();
    editor->timerCallback();
    EXPECT_FALSE (editor->header->updateButton.isVisible());
    EXPECT_FALSE (editor->header->helpButton.isVisible());

    processor->latestVersion = "9.0.0";
    processor->helpAddress = "https://example.org/help";
    // Values set on the processor reach the header only on a tick, and each button appears once
    // its value is set.
    editor->timerCallback();
    EXPECT_EQ (editor->header->latestVersion, "9.0.0");
    EXPECT_EQ (editor->header->helpAddress, "https://example.org/help");
    EXPECT_TRUE (editor->header->updateButton.isVisible());
    EXPECT_TRUE (editor->header->helpButton.isVisible());
}
