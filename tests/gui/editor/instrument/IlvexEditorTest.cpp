// The instrument's editor as a player uses it: pages, a knob, undo, the preset browser and the
// on-screen keyboard, driven with the mouse through the virtual display.
#include "gui/editor/instrument/IlvexEditor.h"

#include "engine/core/FmParameterIds.h"
#include "gui/editor/browser/PresetBrowser.h"
#include "gui/editor/design/Page.h"
#include "gui/toolkit/SliderContainer.h"

#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"
#include "tests/hosteditor/EditorLandmarks.h"
#include "tests/support/TemporaryLocations.h"

#include <gtest/gtest.h>

namespace P = FmParameterId;

namespace
{
    // Members are built in declaration order: the scale first, the folders before the processor
    // that uses them, the editor over the processor, and the mouse over the editor. Destruction
    // runs in reverse, so the mouse and editor go before the processor.
    struct IlvexEditorFixture : ::testing::Test
    {
        IlvexEditorFixture()
        {
            // The size matches the scale of 590 set below, so points computed on components fall
            // where the mouse events land.
            editor->setSize (1400, 590);
            // Prepared so that renderPeak can call processBlock.
            processor.prepareToPlay (48000.0, 256);
        }

        // The centre of a component of the editor, in the editor's coordinates.
        juce::Point<float> centreOf (juce::Component& component) const
        {
            return editor->getLocalArea (&component, component.getLocalBounds()).getCentre().toFloat();
        }

        void showPage (int index)
        {
            // Tabs are ordered by page index, and a click at the centre of a tab selects it.
            mouse.click (centreOf (*editor->pageSelector->tabs[(size_t) index]));
        }

        float hostValue (const juce::String& identifier)
        {
            auto* parameter = processor.parameters.getParameter (identifier);
            // Converts the normalised host value to the parameter's own range, so tests compare
            // plain values.
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        // The loudest sample of a few blocks.
        float renderPeak (int blocks = 8)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            float peak = 0.0f;
            for (int block = 0; block < blocks; ++block)
            {
                // The buffer is cleared before each block, so the peak holds only what the engine
                // wrote into that block.
                buffer.clear();
                processor.processBlock (buffer, midi);
                peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
            }
            return peak;
        }

        const ScopedEditorScale scale { 590.0f };
        TemporaryLocations temporary;
        IlvexProcessor processor { temporary.locations };
        std::unique_ptr<IlvexEditor> editor = std::make_unique<IlvexEditor> (processor);
        GuiTest::SyntheticMouse mouse { *editor };
    };
}

TEST_F (IlvexEditorFixture, ThePageSelectorShowsThePageClickedAndTheNextEditorOpensOnIt)
{
    const auto& pages = editor->design->pages;
    ASSERT_EQ (pages.size(), 6u);
    // Each page is visited once, out of order, so every click leaves a different page.
    for (int shown : { 0, 5, 2, 3, 4, 1 })
    {
        showPage (shown);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (pages[(size_t) i]->isVisible(), i == shown) << "page " << i << " after a click on " << shown;
        // The processor keeps the clicked page, and a newly opened editor shows that page.
        EXPECT_EQ (processor.currentPage, shown);
    }
}

TEST_F (IlvexEditorFixture, TurningAKnobMovesTheEngineParameterAndUndoRestoresIt)
{
    showPage (0);
    auto* volume = dynamic_cast<SliderContainer*> (editor->getContainer (P::Volume));
    ASSERT_NE (volume, nullptr);
    ASSERT_TRUE (volume->isShowing());
    const float before = hostValue ("Volume");

    const auto knob = centreOf (volume->slider);
    mouse.press (knob);
    // Ten drag events of 6 pixels each carry the pointer 60 pixels down, and the release happens
    // at that same point.
    for (int step = 1; step <= 10; ++step)
        mouse.drag (knob + juce::Point<float> (0.0f, 6.0f * (float) step));
    mouse.release (knob + juce::Point<float> (0.0f, 60.0f));

    const float turned = hostValue ("Volume");
    // The value must fall by more than 1 in plain units, which rules out rounding noise.
    EXPECT_LT (turned, before - 1.0f) << "dragging down turns the volume down";
    // The kernel holds the same plain value that the host parameter shows.
    EXPECT_FLOAT_EQ (processor.getKernel().getParameterValue (P::Volume), turned) << "the engine has the new value";

    // The state records the change on its timer; the editor's tick then enables undo.
    processor.parameters.copyState();
    editor->timerCallback();
    ASSERT_TRUE (editor->header->undoButton.isEnabled());
    mouse.click (centreOf (editor->header->undoButton));
    EXPECT_FLOAT_EQ (hostValue ("Volume"), before);
    EXPECT_FLOAT_EQ (processor.getKernel().getParameterValue (P::Volume), before);
}

TEST_F (IlvexEditorFixture, TheBrowserLoadsAFactoryPresetAndTheHeaderShowsItsName)
{
    auto& header = *editor->header;
    auto& browser = *header.presetBrowser;
    mouse.click (centreOf (header.presetNameButton));
    ASSERT_TRUE (browser.isVisible());

    const auto& rows = browser.presetListModel.items;
    // Picks the first row that is a preset and comes from an archive, skipping any other
    // PresetObject rows.
    const auto row = std::find_if (rows.begin(), rows.end(), [] (PresetObject* item) {
        auto* preset = dynamic_cast<Preset*> (item);
        return preset != nullptr && preset->kind == PresetKind::ArchiveEntry;
    });
    ASSERT_NE (row, rows.end());
    const int index = (int) (row - rows.begin());
    // The row is scrolled into view first, so its position is on screen and the click lands on it.
    browser.presetList.scrollToEnsureRowIsOnscreen (index);
    const auto rowArea = browser.presetList.getRowPosition (index, true);
    // The row rectangle is in list coordinates and is mapped to the editor's before the click.
    mouse.click (editor->getLocalArea (&browser.presetList, rowArea).getCentre().toFloat());

    auto* current = editor->presetManager->currentPreset;
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current, *row);
    // The header takes the preset name only on a tick.
    editor->timerCallback();
    EXPECT_EQ (header.presetNameButton.getButtonText(), current->name);

    GuiTest::writeSnapshot (GuiTest::render (*editor), "ilvex-editor-browser-after-loading");
}

TEST_F (IlvexEditorFixture, AKeyClickedOnTheKeyboardPlaysANoteTheEngineRenders)
{
    // No note has been played, so the blocks are silent.
    EXPECT_EQ (renderPeak(), 0.0f);
    auto* key = editor->performanceView->keyboard->keyFor (60);
    ASSERT_NE (key, nullptr);
    // The point sits 0.3 of the key height below the centre, which is still inside key 60 because
    // it is less than half the height.
    const auto where = centreOf (*key) + juce::Point<float> (0.0f, 0.3f * (float) key->getHeight());
    mouse.press (where);
    EXPECT_GT (renderPeak(), 0.01f);
    mouse.release (where);
}
TEST_F (IlvexEditorFixture, ThePointsTheHostTestsClickHitTheirControls)
{
    namespace L = EditorLandmarks;
    // The points are those of an editor that opened at its full size, as the host tests see it.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // The landmarks assume the editor opened at full size, so the test skips when the primary
    // display is too narrow.
    if (display == nullptr || display->userArea.getWidth() < 1750)
        GTEST_SKIP() << "an editor opens at its full size only on a screen 1750 pixels wide (scripts/test.sh starts one)";
    ASSERT_EQ (editor->getWidth(), L::width);
    ASSERT_EQ (editor->getHeight(), L::height);
    const auto hits = [this] (juce::Point<int> point, juce::Component& expected) {
        auto* hit = editor->getComponentAt (point);
        // A click on a child of the control counts as a hit on it.
        return hit != nullptr && (hit == &expected || expected.isParentOf (hit));
    };
    for (int page = 0; page < 6; ++page)
        EXPECT_TRUE (hits (L::pageTab (page), *editor->pageSelector->tabs[(size_t) page])) << page;
    EXPECT_TRUE (hits (L::presetName, editor->header->presetNameButton));
    EXPECT_TRUE (hits (L::undo, editor->header->undoButton));
    EXPECT_TRUE (hits (L::keyC4, *editor->performanceView->keyboard->keyFor (60)));

    // The volume knob is only shown on page 0.
    showPage (0);
    EXPECT_TRUE (hits (L::volumeKnob, dynamic_cast<SliderContainer&> (*editor->getContainer (P::Volume)).slider));

    // Opens the browser so that its list rows can be hit-tested.
    mouse.click (centreOf (editor->header->presetNameButton));
    auto& list = editor->header->presetBrowser->presetList;
    for (int row = 0; row < 4; ++row)
    {
        const auto point = L::visiblePresetRow (row);
        EXPECT_TRUE (hits (point, list)) << row;
        const auto inList = list.getLocalPoint (editor.get(), point);
        // The row under each landmark equals the first visible row, found at (0, 0), plus the
        // landmark's index.
        EXPECT_EQ (list.getRowContainingPosition (inList.x, inList.y), list.getRowContainingPosition (0, 0) + row) << row;
    }
}
