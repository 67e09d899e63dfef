/*
 * Tests CategoriesSelector. setCategories makes one toggle button per category with upper-case
 * text. layoutButtons (width) packs the buttons into rows, records each ButtonSlot's x, width and
 * row, and returns the row count. setBounds then places the buttons in rows of equal height.
 * Clicks switch categories and report the lower-case selection to the delegate. In the multi-row
 * layout each button takes (text length + 1) / 25.5 of the width, and each row is centred.
 */
#include "tests/gui/editor/browser/BrowserTestSupport.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct RecordingCategories : CategoriesSelectorDelegate
    {
        void categoriesChanged (std::vector<juce::String> categories) override { reports.push_back (categories); }
        std::vector<std::vector<juce::String>> reports;
    };

    using Names = std::vector<juce::String>;

    Names rowTexts (const std::vector<ButtonSlot>& row)
    {
        Names texts;
        for (const auto& slot : row)
            texts.push_back (slot.button->getButtonText());
        return texts;
    }
}

TEST (CategoriesSelector, TheTenCategoriesMakeThreeCentredRowsAtAnyWidth)
{
    struct Row { Names texts; float usedLength; };
    const Row expected[] = {
        { { "ARPEGGIATOR", "BASS", "DRUM" }, 22.0f },
        { { "EXPERIMENTAL", "FXS", "KEYS" }, 22.0f },
        { { "LEAD", "MPE", "PADS", "SEQUENCE" }, 23.0f },
    };

    // Widths from 255 to 1000 give the same rows, showing the layout scales linearly with width.
    for (float width : { 255.0f, 329.5f, 600.0f, 1000.0f })
    {
        CategoriesSelector selector;
        selector.setCategories (tenCategories());
        ASSERT_EQ (selector.layoutButtons (width), 3u) << width;
        ASSERT_EQ (selector.rows.size(), 3u);

        for (std::size_t r = 0; r < 3; ++r)
        {
            const auto& row = selector.rows[r];
            EXPECT_EQ (rowTexts (row), expected[r].texts) << width << " row " << r;
            // Row 0 uses 12 + 5 + 5 = 22 units (ARPEGGIATOR, BASS, DRUM). At width 255 that is 22
            // / 25.5 × 255 = 220 pixels, so the row starts at (255 − 220) / 2 = 17.5. Row 2 uses 5
            // + 4 + 5 + 9 = 23 units.
            const float used = expected[r].usedLength / 25.5f * width;
            EXPECT_NEAR (row.front().x, (width - used) * 0.5f, 0.01f * width) << width << " row " << r;
            for (std::size_t i = 1; i < row.size(); ++i)
                EXPECT_FLOAT_EQ (row[i].x, row[i - 1].x + row[i - 1].width);
            for (const auto& slot : row)
            {
                EXPECT_EQ (slot.row, (float) r);
                EXPECT_NEAR (slot.width, (float) (slot.button->getButtonText().length() + 1) / 25.5f * width, 1e-3f * width);
            }
        }
    }
}

TEST (CategoriesSelector, ButtonWidthsFollowTheirLabels)
{
    CategoriesSelector rows;
    rows.setCategories ({ "Keys", "Experimental" });
    rows.layoutButtons (255.0f);
    ASSERT_FALSE (rows.rows.empty());
    // "Keys" takes 5 / 25.5 × 255 = 50 pixels and "Experimental" takes 13 / 25.5 × 255 = 130.
    EXPECT_NEAR (rows.rows[0][0].width, 50.0f, 1e-3f);
    EXPECT_NEAR (rows.rows[0][1].width, 130.0f, 1e-3f);

    CategoriesSelector single;
    single.singleRow = true;
    single.setCategories ({ "A", "Abc" });
    EXPECT_EQ (single.layoutButtons (300.0f), 1u);
    ASSERT_EQ (single.rows.size(), 1u);
    // In a single row the units fill the whole width: "A" is 2 of 6 units and "Abc" 4 of 6, giving
    // 100 and 200 of 300.
    EXPECT_FLOAT_EQ (single.rows[0][0].width, 100.0f);
    EXPECT_FLOAT_EQ (single.rows[0][1].width, 200.0f);
    EXPECT_FLOAT_EQ (single.rows[0][0].x, 0.0f);
    EXPECT_FLOAT_EQ (single.rows[0][1].x, 100.0f);

    single.setBounds (10, 20, 300, 30);
    // Button bounds are local to the selector, so the selector's own (10, 20) offset is absent.
    // The single row takes the full height of 30.
    EXPECT_EQ (single.buttons[1]->getBounds(), juce::Rectangle<int> (100, 0, 200, 30));

    CategoriesSelector none;
    // With no categories there are no rows.
    EXPECT_EQ (none.layoutButtons (300.0f), 0u);
    EXPECT_TRUE (none.rows.empty());
}

TEST (CategoriesSelector, ButtonsTakeTheirRowsShareOfTheHeight)
{
    CategoriesSelector selector;
    selector.setCategories (tenCategories());
    selector.layoutButtons (255.0f);
    selector.setBounds (0, 0, 255, 90);
    EXPECT_EQ (selector.area, juce::Rectangle<int> (0, 0, 255, 90));
    const auto sequence = selector.buttons.back()->getBounds();
    // Three rows share a height of 90, 30 each, so SEQUENCE in the last row starts at y 60.
    EXPECT_EQ (sequence.getY(), 60);
    EXPECT_EQ (sequence.getHeight(), 30);
    GuiTest::writeSnapshot (GuiTest::render (selector), "categories-selector");
}

TEST (CategoriesSelector, TogglesKeepTheOrderTheyWereSwitchedOnIn)
{
    CategoriesSelector selector;
    RecordingCategories delegate;
    selector.delegate = &delegate;
    selector.setCategories (tenCategories());
    selector.layoutButtons (500.0f);
    selector.setBounds (0, 0, 500, 90);

    auto& pads = *selector.buttons[8];
    auto& bass = *selector.buttons[1];
    GuiTest::SyntheticMouse mouse (selector);
    const auto centre = [] (juce::Component& c) { return c.getBounds().getCentre().toFloat(); };

    mouse.click (centre (pads));
    mouse.click (centre (bass));
    // Selected categories are lower-case and listed in the order they were switched on.
    EXPECT_EQ (selector.selectedCategories, (Names { "pads", "bass" }));

    mouse.click (centre (pads));
    mouse.click (centre (pads));
    // Switching pads off and on again moves it behind bass.
    EXPECT_EQ (selector.selectedCategories, (Names { "bass", "pads" }));
    ASSERT_EQ (delegate.reports.size(), 4u);
    EXPECT_EQ (delegate.reports[0], (Names { "pads" }));
    // The four reports are [pads], [pads, bass], [bass] and [bass, pads]; one is sent per click.
    EXPECT_EQ (delegate.reports[2], (Names { "bass" }));
    EXPECT_EQ (delegate.reports[3], (Names { "bass", "pads" }));
}

TEST (CategoriesSelector, SettingTheSelectionSwitchesButtonsSilentlyAndKeepsTheListAsGiven)
{
    CategoriesSelector selector;
    RecordingCategories delegate;
    selector.delegate = &delegate;
    selector.setCategories (tenCategories());

    selector.setSelectedCategories ({ "pads", "unknown", "pads", "keys" });
    // The list is stored as given, duplicates and unknown names included. Matching buttons switch
    // on (index 8 pads, index 5 keys) and the delegate is not told.
    EXPECT_EQ (selector.selectedCategories, (Names { "pads", "unknown", "pads", "keys" }));
    EXPECT_TRUE (selector.buttons[8]->getToggleState());
    EXPECT_TRUE (selector.buttons[5]->getToggleState());
    EXPECT_FALSE (selector.buttons[1]->getToggleState());
    EXPECT_TRUE (delegate.reports.empty());

    // Switching a category off removes every copy; an entry without a button stays.
    selector.layoutButtons (500.0f);
    // Buttons only get bounds once layoutButtons and setBounds have both run; otherwise the click
    // centre would miss.
    selector.setBounds (0, 0, 500, 90);
    GuiTest::SyntheticMouse (selector).click (selector.buttons[8]->getBounds().getCentre().toFloat());
    EXPECT_EQ (selector.selectedCategories, (Names { "unknown", "keys" }));
}
