/*
 * Tests two toolkit look-and-feel pieces. For ComboBoxLookAndFeel it checks how many popup columns
 * a list needs, the colour of ticked, plain and highlighted menu items, and the menu font height.
 * For CustomArrowButton it checks the arrow's direction, placement and one-pixel pressed offset.
 */
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/ComboBoxLookAndFeel.h"
#include "gui/toolkit/CustomArrowButton.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

TEST (ComboBoxLookAndFeel, LongListsSpreadOverAColumnPerTwentyItems)
{
    struct Case { int items; int columns; };
    // Twenty items per column plus one: ⌊n / 20⌋ + 1, so 0→1, 19→1, 20→2, 45→3, 128→7.
    for (const auto& c : { Case { 0, 1 }, Case { 19, 1 }, Case { 20, 2 }, Case { 45, 3 }, Case { 128, 7 } })
        EXPECT_EQ (ComboBoxLookAndFeel::minimumColumnsFor (c.items), c.columns) << c.items;

    ComboBoxLookAndFeel look;
    juce::ComboBox box;
    for (int i = 1; i <= 45; ++i)
        box.addItem (juce::String (i), i);
    juce::Label label;
    // The popup options for a 45-item box carry the same three-column minimum.
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (box, label).getMinimumNumColumns(), 3);
}

TEST (ComboBoxLookAndFeel, TickedItemIsInTheFullMenuColourOthersDarkened)
{
    ComboBoxLookAndFeel look;
    const juce::Colour menu (0xff54bd61);
    look.menuColour = menu;
    // Draws one 200×30 item and samples the pixel at (5, 5); every expected colour has alpha 0xb2.
    const auto itemColour = [&] (bool ticked, bool highlighted) {
        juce::Image image (juce::Image::ARGB, 200, 30, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, highlighted, ticked, false, "", "", nullptr, nullptr);
        GuiTest::writeSnapshot (image, juce::String ("menu-item-") + (ticked ? "ticked" : highlighted ? "highlighted" : "plain"));
        return GuiTest::pixel (image, 5, 5);
    };
    EXPECT_TRUE (GuiTest::near (itemColour (true, false), menu.withAlpha ((juce::uint8) 0xb2), 3));
    // Unticked items are darkened by 1.0 and highlighted ones brightened by 0.2, each within 3.
    EXPECT_TRUE (GuiTest::near (itemColour (false, false), menu.darker (1.0f).withAlpha ((juce::uint8) 0xb2), 3));
    EXPECT_TRUE (GuiTest::near (itemColour (false, true), menu.brighter (0.2f).withAlpha ((juce::uint8) 0xb2), 3));
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 22.0f);
    look.largeMenuFont = true;
    // The large-menu font is 46 high instead of 22.
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 46.0f);
}

TEST (CustomArrowButton, NextPointsRightPreviousLeftAndPressingShiftsByAPixel)
{
    CustomArrowButton next ("next", 0.0f, juce::Colours::white);
    // The button given 0.0 points its arrow right; the one given 0.5 points left.
    CustomArrowButton previous ("previous", 0.5f, juce::Colours::white);
    next.setSize (30, 20);
    previous.setSize (30, 20);

    const auto right = next.arrowForDrawing (false);
    // In a 30×20 button the arrow occupies the centred 20×20 square spanning x = 5..25.
    EXPECT_EQ (right.getBounds(), juce::Rectangle<float> (5, 0, 20, 20));
    EXPECT_TRUE (right.contains (23.5f, 10.0f));
    EXPECT_FALSE (right.contains (23.5f, 2.0f)) << "narrow at the tip on the right";
    EXPECT_TRUE (right.contains (6.5f, 2.0f)) << "wide at the base on the left";

    const auto left = previous.arrowForDrawing (false);
    EXPECT_TRUE (left.contains (6.5f, 10.0f));
    EXPECT_FALSE (left.contains (6.5f, 2.0f));
    EXPECT_TRUE (left.contains (23.5f, 2.0f));

    // When pressed, the arrow moves one pixel right and one down.
    EXPECT_EQ (next.arrowForDrawing (true).getBounds(), juce::Rectangle<float> (6, 1, 20, 20));

    GuiTest::writeSnapshot (GuiTest::render (next), "arrow-next");
    GuiTest::writeSnapshot (GuiTest::render (previous), "arrow-previous");
}
