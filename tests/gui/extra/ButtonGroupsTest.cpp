/*
 * Tests the button-group containers against an ExtraProcessor. BitFlagsGroupContainer splits one
 * numeric parameter into one toggle cell per bit. OnOffGroupContainer lays several on-off
 * parameters out as a grid of cells. SimpleButtonContainer only forwards clicks to a delegate.
 * Each test builds a container from parameter descriptors, attaches it to the processor's
 * parameters and sets values through the processor. It then calls refresh before reading cell
 * states, because cells show parameter values only after a refresh. Clicks go through a synthetic
 * mouse, and copyState follows each one so the parameter state holds the change before the next
 * step.
 */
#include "tests/gui/extra/ExtraTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/OnOffGroupContainer.h"
#include "gui/extra/SimpleButtonContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
    using Id = ExtraParameterList::Id;

    struct ButtonGroupsFixture : ::testing::Test
    {
        // Held for the fixture's lifetime, so every container here is built and laid out under the
        // same editor scale.
        ScopedEditorScale scale { 590.0f };
        ExtraProcessor processor;

        // Returns each cell's toggle state in order. This is what the group showed at its last
        // refresh, which may differ from the parameter's current value.
        std::vector<bool> cellsOn (const OnOffGroupContainerBase& group)
        {
            std::vector<bool> on;
            for (const auto& cell : group.cells)
                on.push_back (cell->button.getToggleState());
            return on;
        }

        // Clicks a cell's button as the pointer would; the state records the change at once, as
        // its timer would before the next action.
        void click (OnOffGroupContainerBase& group, size_t cell)
        {
            // Clicks the centre of the cell's bounds, so the press lands on that cell's button.
            GuiTest::SyntheticMouse (group).click (group.cells[cell]->getBounds().getCentre().toFloat());
            processor.parameters.copyState();
        }
    };

    // Records each container that reports a click, in order, so a test can check that the click
    // reached the delegate exactly once.
    struct RecordingButtonDelegate : SimpleButtonContainerDelegate
    {
        void simpleButtonClicked (SimpleButtonContainer* container) override { clicked.push_back (container); }
        std::vector<SimpleButtonContainer*> clicked;
    };
}

TEST (BitFlags, TheBitCountFollowsTheMaximumAndStaysBounded)
{
    struct Case
    {
        float maximum;
        int bits;
    };
    // The expected counts are the largest n for which 2 to the power n, minus one, is no more than
    // the maximum. So 7 gives 3 bits, but 6 gives 2, since three bits could reach 7. Zero,
    // fractions below one, negatives and NaN give no bits. Values from 2147483648 up, including
    // infinity, stop at maxBits.
    const Case cases[] = {
        { 7.0f, 3 },
        { 255.0f, 8 },
        { 6.0f, 2 },
        { 1.0f, 1 },
        { 0.0f, 0 },
        { 0.5f, 0 },
        { -5.0f, 0 },
        { 2147483648.0f, BitFlagsGroupContainer::maxBits },
        { 1.0e30f, BitFlagsGroupContainer::maxBits },
        { std::numeric_limits<float>::infinity(), BitFlagsGroupContainer::maxBits },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BitFlagsGroupContainer::bitCount (c.maximum), c.bits) << c.maximum;
}

TEST_F (ButtonGroupsFixture, BitCellsStandForOneBitEachAndTakeTheTextsThereAre)
{
    BitFlagsGroupContainer bytes (processor.descriptor (Id::byteFlags), "flags", { "A", "B" });
    // A maximum of 255 gives eight bits, so eight cells.
    ASSERT_EQ (bytes.cells.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (static_cast<BitFlagsContainer&> (*bytes.cells[i]).mask, 1 << i);
    // A cell's given text labels both its on and off states. Cells beyond the given texts fall
    // back to ON and OFF.
    EXPECT_EQ (bytes.cells[1]->lookAndFeel.onText, "B");
    EXPECT_EQ (bytes.cells[1]->lookAndFeel.offText, "B");
    EXPECT_EQ (bytes.cells[2]->lookAndFeel.onText, "ON") << "a bit without a text";
    EXPECT_EQ (bytes.cells[2]->lookAndFeel.offText, "OFF");

    // No cells at all (no descriptor, or one of the wrong kind): binding and layout still hold.
    BitFlagsGroupContainer empty (nullptr, "flags", {});
    EXPECT_TRUE (empty.cells.empty());
    // Layout, binding, refresh and painting must all cope with an empty cell list.
    empty.setBounds (0, 0, 120, 80);
    empty.attach (processor.parameters);
    empty.refresh();
    GuiTest::render (empty);
}

TEST_F (ButtonGroupsFixture, BitValuesShowAndClicksSetOrClearOneBitAsOneUndoStep)
{
    BitFlagsGroupContainer group (processor.descriptor (Id::byteFlags), "flags", {});
    group.setBounds (0, 0, 200, 300);
    group.attach (processor.parameters);

    // 5 is binary 101, so after the state copy and refresh bits 0 and 2 show as on.
    processor.setPlain (Id::byteFlags, 5.0f);
    processor.parameters.copyState();
    group.refresh();
    EXPECT_EQ (cellsOn (group), std::vector<bool> ({ true, false, true, false, false, false, false, false }));

    // The history is cleared so that the only undo steps below are the two clicks.
    processor.undo().clearUndoHistory();
    // Setting bit 1 turns 5 into 7; clicking cell 2 then clears bit 2, leaving 3.
    click (group, 1);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::byteFlags), 7.0f);
    click (group, 2);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::byteFlags), 3.0f);
    group.refresh();
    EXPECT_EQ (cellsOn (group), std::vector<bool> ({ true, true, false, false, false, false, false, false }));
    GuiTest::writeSnapshot (GuiTest::render (group), "extra-bitflags-3");

    // One undo restores 7, the value before the second click; a second undo restores 5.
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::byteFlags), 7.0f) << "each click is its own undo step";
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::byteFlags), 5.0f);
}

TEST_F (ButtonGroupsFixture, AValueBetweenWholeNumbersIsRoundedForShowingAndForWriting)
{
    BitFlagsGroupContainer group (processor.descriptor (Id::floatFlags), "flags", { "1", "2", "4" });
    ASSERT_EQ (group.cells.size(), 3u);
    group.setBounds (0, 0, 200, 120);
    group.attach (processor.parameters);

    // The value shows as 5, binary 101, because it is rounded before its bits are read.
    processor.setPlain (Id::floatFlags, 4.6f);
    group.refresh();
    EXPECT_EQ (cellsOn (group), std::vector<bool> ({ true, false, true })) << "4.6 shows as 5";

    // The write starts from the rounded value as shown, 5, and sets bit 1 to give 7, rather than
    // building on 4.6.
    click (group, 1);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::floatFlags), 7.0f) << "5 | 2: bit 0 stays as shown";

    // 2.5 rounds to 3 (binary 011), not to 2, so a half rounds away from zero.
    processor.setPlain (Id::floatFlags, 2.5f);
    group.refresh();
    EXPECT_EQ (cellsOn (group), std::vector<bool> ({ true, true, false })) << "a half goes away from zero";
}

TEST_F (ButtonGroupsFixture, ABitTheRangeHasNoRoomForStaysAsTheParameterHasIt)
{
    // At the maximum of 7, setting bit 3 would leave the range: the value is held at 7.
    BitFlagsContainer cell (processor.descriptor (Id::floatFlags), {}, 8);
    cell.attach (processor.parameters);
    cell.setBounds (0, 0, 40, 40);
    processor.setPlain (Id::floatFlags, 7.0f);
    cell.refresh();
    // 7 with bit 3 set would be 15, which is out of range. The parameter therefore stays at 7, and
    // the cell reads bit 3 of 7, which is clear.
    cell.toggle();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::floatFlags), 7.0f);
    EXPECT_FALSE (cell.isOn()) << "the cell shows the bit as the parameter has it";
    EXPECT_FALSE (cell.button.getToggleState());
}

TEST_F (ButtonGroupsFixture, TheBitGroupsButtonSetsAllBitsOrClearsThem)
{
    BitFlagsGroupContainer group (processor.descriptor (Id::byteFlags), "flags", {});
    // Before attach the group has no parameter state to write to, so this click is only required
    // not to fail.
    group.simpleButtonClicked (nullptr);
    group.attach (processor.parameters);
    // Once attached, the button sets all eight bits (255), and pressing it again clears them to 0.
    group.simpleButtonClicked (nullptr);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::byteFlags), 255.0f);
    group.simpleButtonClicked (nullptr);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::byteFlags), 0.0f);
}

TEST_F (ButtonGroupsFixture, SwitchGroupCellsEachFollowTheirOwnParameter)
{
    // There are three parameters but only two texts, so the third cell gets ON and OFF.
    OnOffGroupContainer group ({ processor.descriptor (Id::switchA), processor.descriptor (Id::switchB), processor.descriptor (Id::switchC) },
                               "switches", { "SYNC", "HOLD" });
    ASSERT_EQ (group.cells.size(), 3u);
    EXPECT_EQ (group.cells[0]->lookAndFeel.onText, "SYNC");
    EXPECT_EQ (group.cells[1]->lookAndFeel.offText, "HOLD");
    EXPECT_EQ (group.cells[2]->lookAndFeel.onText, "ON");
    EXPECT_EQ (group.cells[2]->lookAndFeel.offText, "OFF");
    // Switch groups set refreshOnTimer. Their cells hide their own name labels, leaving only the
    // button text.
    EXPECT_TRUE (group.refreshOnTimer);
    EXPECT_FALSE (group.cells[0]->label.isVisible());

    group.setBounds (0, 0, 200, 120);
    group.attach (processor.parameters);
    group.refresh();
    // Before any click only the second switch shows as on, matching its parameter's current value.
    EXPECT_EQ (cellsOn (group), std::vector<bool> ({ false, true, false }));

    // A click on the third cell writes only switchC; switchA keeps 0.
    click (group, 2);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::switchC), 1.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::switchA), 0.0f);

    // A change on another thread only shows with the next refresh.
    std::thread audio ([this] { processor.setPlain (Id::switchA, 1.0f); });
    audio.join();
    // The button still shows the old value until refresh reads the parameter.
    EXPECT_FALSE (group.cells[0]->button.getToggleState());
    group.refresh();
    EXPECT_EQ (cellsOn (group), std::vector<bool> ({ true, true, true }));

    // Both styles are passed down to every cell's look-and-feel, and the group records that its
    // style changed.
    group.setDimmed (true);
    group.setAccentColour (juce::Colours::orange);
    for (auto& cell : group.cells)
    {
        EXPECT_TRUE (cell->lookAndFeel.dimmed);
        EXPECT_EQ (cell->lookAndFeel.accentColour, juce::Colours::orange);
    }
    EXPECT_TRUE (group.styleChanged);
    GuiTest::writeSnapshot (GuiTest::render (group), "extra-switch-group-dimmed");
}

TEST_F (ButtonGroupsFixture, TheGridFillsRowsAndTheLastCellSpansTheRestOfItsRow)
{
    auto* a = processor.descriptor (Id::switchA);
    // m is the scaled margin between cells; the checks below allow a pixel or two for rounding.
    const float m = UIScale::scaledMargin();
    struct Case
    {
        size_t cells;
        size_t columns;
    };
    // The cases cover column counts larger than the cell count, equal to it, smaller than it, and
    // 0.
    for (const auto& c : { Case { 1, 2 }, Case { 3, 2 }, Case { 4, 2 }, Case { 5, 3 }, Case { 2, 0 } })
    {
        OnOffGroupContainer group (std::vector<Parameter*> (c.cells, a), "grid", {});
        group.columns = c.columns;
        group.setBounds (0, 0, 300, 200);
        const auto first = group.cells.front()->getBounds();
        const auto last = group.cells.back()->getBounds();
        // This is the column count the grid actually uses: never more than the number of cells and
        // never fewer than one. For example, 2 cells with 0 columns give 1 column, and 1 cell with
        // 2 columns also gives 1.
        const size_t cols = std::max<size_t> (1, std::min (c.columns, c.cells));
        // The grid starts half a margin in from the left margin, and each cell gives up one
        // margin. So the last cell's right edge lies at the content's right edge less half a
        // margin.
        const float gridRight = 0.5f * m + group.getLeftMargin() + (300.0f - group.getLeftMargin() - group.getRightMargin()) - m;

        EXPECT_NEAR ((float) last.getRight(), gridRight, 1.5f) << c.cells << " cells: the last cell ends at the grid's right edge";
        EXPECT_GT (first.getY(), (int) group.currentLabelHeight) << "under the name label";
        EXPECT_LE (last.getBottom(), 200) << c.cells;
        for (size_t j = 0; j + 1 < c.cells; ++j)
        {
            const auto cell = group.cells[j]->getBounds();
            // Every cell but the last is one column wide: the content width divided by the column
            // count, less one margin. For 5 cells in 3 columns, cells 0 to 2 fill the first row
            // and cells 3 and 4 the second, with cell 4 stretched to the row's end.
            EXPECT_NEAR ((float) cell.getWidth(), (300.0f - group.getLeftMargin() - group.getRightMargin()) / (float) cols - m, 1.0f);
            // A cell that does not start a row shares the row of the cell before it.
            if (j % cols != 0)
            {
                EXPECT_EQ (cell.getY(), group.cells[j - 1]->getY()) << "row by row";
            }
        }
    }

    // With the default column count, the third cell starts a new row under the first. It spans two
    // columns plus the margin between them.
    OnOffGroupContainer three (std::vector<Parameter*> (3, a), "grid", {});
    three.setBounds (0, 0, 300, 200);
    EXPECT_EQ (three.cells[2]->getX(), three.cells[0]->getX());
    EXPECT_GT (three.cells[2]->getY(), three.cells[0]->getY());
    EXPECT_NEAR ((float) three.cells[2]->getWidth(), (float) (three.cells[0]->getWidth() * 2) + m, 2.0f);
    GuiTest::writeSnapshot (GuiTest::render (three), "extra-switch-group-3");
}

TEST_F (ButtonGroupsFixture, ASimpleButtonShowsItsNameAsGivenFillsItsMarginsAndReportsClicks)
{
    // The given name becomes the button text, and the container's own label stays hidden.
    SimpleButtonContainer container (processor.descriptor (Id::amount), "Reset all");
    container.setBounds (0, 0, 160, 60);
    container.attach (processor.parameters);
    EXPECT_EQ (container.button.getButtonText(), "Reset all");
    EXPECT_FALSE (container.label.isVisible());
    // The button fills the container's bounds less each margin, truncated to whole pixels.
    EXPECT_EQ (container.button.getBounds(),
               juce::Rectangle<int> ((int) container.getLeftMargin(), (int) container.getTopMargin(),
                                     (int) (160.0f - container.getLeftMargin() - container.getRightMargin()),
                                     (int) (60.0f - container.getTopMargin() - container.getBottomMargin())));

    processor.undo().clearUndoHistory();
    // A click at the container's centre leaves the amount at 0.25 and adds nothing to the undo
    // history.
    GuiTest::SyntheticMouse (container).click ({ 80.0f, 30.0f });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::amount), 0.25f) << "without a delegate a click changes nothing";
    EXPECT_FALSE (processor.undo().canUndo());

    RecordingButtonDelegate delegate;
    container.delegate = &delegate;
    // Once a delegate is set, the same click is reported once, passing the container itself.
    GuiTest::SyntheticMouse (container).click ({ 80.0f, 30.0f });
    EXPECT_EQ (delegate.clicked, std::vector<SimpleButtonContainer*> { &container });

    // Both styles land on the button's look-and-feel, and the container records that its style
    // changed.
    container.setAccentColour (juce::Colours::orange);
    container.setDimmed (true);
    EXPECT_EQ (container.lookAndFeel.accentColour, juce::Colours::orange);
    EXPECT_TRUE (container.lookAndFeel.dimmed);
    EXPECT_TRUE (container.styleChanged);
    GuiTest::writeSnapshot (GuiTest::render (container), "extra-simple-button");
}
