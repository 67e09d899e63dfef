/*
 * Tests the preset browser's list. BrowserListBoxModel maps rows to PresetObject pointers, paints
 * row backgrounds, and creates BrowserListBoxItem rows whose left icon button draws the item's
 * icon. Clicking that button on a preset toggles its favourite and reports only the toggle. A
 * click elsewhere, or on a directory's icon, selects the row and reports the item and row. The
 * fixture drives a real juce::ListBox with synthetic mouse clicks, and the icon tests check
 * rendered pixels.
 */
#include "tests/gui/editor/browser/BrowserTestSupport.h"

#include "gui/toolkit/UIScale.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Stores every callback in order so tests can check both which calls came and which never did.
    struct RecordingListDelegate : BrowserListBoxModelDelegate
    {
        void itemSelected (BrowserListBoxModel*, PresetObject* item, int row) override
        {
            selections.push_back ({ item, row });
        }
        void favouriteToggled (Preset* preset) override { toggled.push_back (preset); }

        std::vector<std::pair<PresetObject*, int>> selections;
        std::vector<Preset*> toggled;
    };

    // A list of 30-pixel rows driven by the model, as the browser builds it.
    struct ListFixture : testing::Test
    {
        ListFixture()
        {
            // Selections and star toggles reach tests through the model's delegate, which is set
            // before the list uses the model.
            model.delegate = &delegate;
            list.setModel (&model);
            list.setRowHeight (rowHeight);
            list.setBounds (0, 0, 300, 200);
        }

        void show (std::vector<PresetObject*> items)
        {
            model.setItems (std::move (items));
            list.updateContent();
            list.setVisible (true);
        }

        // A point on row r, at x.
        static juce::Point<float> onRow (int r, float x) { return { x, (float) (r * rowHeight + rowHeight / 2) }; }

        // With 30-pixel rows, onRow (1, x) gives y = 30 + 15 = 45, the middle of row 1.
        static constexpr int rowHeight = 30;
        BrowserRecords records;
        RecordingListDelegate delegate;
        BrowserListBoxModel model;
        juce::ListBox list;
    };
}

TEST (BrowserListBoxModel, IndexOfFindsTheFirstRowOfAPointer)
{
    BrowserRecords records;
    BrowserListBoxModel model;
    // An empty model finds nothing.
    EXPECT_EQ (model.indexOf (records.preset (0)), -1);

    model.setItems ({ records.preset (1), records.preset (0), records.preset (0) });
    // Preset 0 sits at rows 1 and 2; indexOf returns the first, 1. A missing pointer or null gives
    // -1.
    EXPECT_EQ (model.indexOf (records.preset (0)), 1);
    EXPECT_EQ (model.indexOf (records.preset (1)), 0);
    EXPECT_EQ (model.indexOf (records.preset (2)), -1);
    EXPECT_EQ (model.indexOf (nullptr), -1);
    EXPECT_EQ (model.getNumRows(), 3);
}

TEST (BrowserListBoxModel, RowsAreFilledByParityOrSelectionInsideAOnePixelFrame)
{
    BrowserRecords records;
    BrowserListBoxModel model;
    model.setItems (asPresetObjects (records.presetList()));

    struct Case { int row; bool selected; juce::uint32 colour; };
    // Unselected even rows paint 0xff252525 and odd rows 0xff2d2d2d. Selection overrides parity
    // with 0xff00b8f8.
    for (const auto& c : { Case { 0, false, 0xff252525 }, Case { 1, false, 0xff2d2d2d }, Case { 2, false, 0xff252525 },
                           Case { 1, true, 0xff00b8f8 }, Case { 0, true, 0xff00b8f8 } })
    {
        juce::Image image (juce::Image::ARGB, 50, 20, true);
        {
            juce::Graphics g (image);
            model.paintListBoxItem (c.row, g, 50, 20, c.selected);
        }
        EXPECT_EQ (image.getPixelAt (25, 10).getARGB(), c.colour) << c.row << " " << c.selected;
        // Pixel (1, 1) is filled while (0, 10) and (49, 19) stay transparent, so the fill is inset
        // by one pixel on every edge.
        EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), c.colour) << c.row;
        EXPECT_TRUE (image.getPixelAt (0, 10).isTransparent()) << c.row;
        EXPECT_TRUE (image.getPixelAt (49, 19).isTransparent()) << c.row;
    }

    // A row past the end paints nothing.
    juce::Image image (juce::Image::ARGB, 50, 20, true);
    {
        juce::Graphics g (image);
        // Only rows 0 to 2 exist, so row 3 is past the end.
        model.paintListBoxItem (3, g, 50, 20, true);
    }
    EXPECT_TRUE (image.getPixelAt (25, 10).isTransparent());
}

TEST_F (ListFixture, AStarClickTogglesTheFavouriteWithoutSelectingTheRow)
{
    show (asPresetObjects (records.presetList()));
    GuiTest::SyntheticMouse mouse (list);

    // x 15 lies inside the icon button, which spans x 1 to 28. The click toggles the star, adds
    // the "FAVOURITES" tag after "ALL", and neither selects nor reports a row.
    mouse.click (onRow (1, 15));
    EXPECT_TRUE (records.preset (1)->isFavourite);
    EXPECT_EQ (records.preset (1)->tags, (std::vector<juce::String> { "ALL", "FAVOURITES" }));
    EXPECT_EQ (delegate.toggled, std::vector<Preset*> { records.preset (1) });
    EXPECT_TRUE (delegate.selections.empty());
    EXPECT_EQ (list.getNumSelectedRows(), 0);

    // A second star click clears the favourite and is reported as another toggle.
    mouse.click (onRow (1, 15));
    EXPECT_FALSE (records.preset (1)->isFavourite);
    EXPECT_EQ (delegate.toggled.size(), 2u);
    EXPECT_TRUE (delegate.selections.empty());
}

TEST_F (ListFixture, AClickOnTheNameSelectsTheRowAndReportsIt)
{
    show (asPresetObjects (records.presetList()));
    GuiTest::SyntheticMouse mouse (list);

    // x 150 is past the icon button, so the click selects row 2 and reports that item with its row
    // index.
    mouse.click (onRow (2, 150));
    ASSERT_EQ (delegate.selections.size(), 1u);
    EXPECT_EQ (delegate.selections[0].first, records.preset (2));
    EXPECT_EQ (delegate.selections[0].second, 2);
    EXPECT_FALSE (records.preset (2)->isFavourite);

    // Deselecting everything reports nothing.
    list.deselectAllRows();
    EXPECT_EQ (delegate.selections.size(), 1u);
}

TEST_F (ListFixture, AClickOnADirectoryIconSelectsTheRow)
{
    show (asPresetObjects (records.directoryList()));
    GuiTest::SyntheticMouse mouse (list);

    // Row 3 of the directory list is the pack. An icon click on a directory selects it and is not
    // treated as a favourite toggle.
    mouse.click (onRow (3, 15));
    ASSERT_EQ (delegate.selections.size(), 1u);
    EXPECT_EQ (delegate.selections[0].first, records.pack());
    EXPECT_TRUE (delegate.toggled.empty());
}

TEST_F (ListFixture, RowsPlaceTheirIconSquareAtTheLeft)
{
    show (asPresetObjects (records.presetList()));
    auto* row = dynamic_cast<BrowserListBoxItem*> (list.getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    GuiTest::render (list);
    // The icon is 28 by 28 at (1, 1): the 30-pixel row minus one pixel on each side.
    EXPECT_EQ (row->button.getBounds(), juce::Rectangle<int> (1, 1, 28, 28));
    EXPECT_EQ (row->item, records.preset (0));

    // Rebinding a reused row follows the new items; past the end it shows nothing.
    model.setItems ({ records.preset (2) });
    list.updateContent();
    EXPECT_EQ (row->item, records.preset (2));
    // Row 5 is past the single remaining item. The same component comes back with both its item
    // and its button's item cleared.
    auto* empty = dynamic_cast<BrowserListBoxItem*> (model.refreshComponentForRow (5, false, row));
    ASSERT_EQ (empty, row);
    EXPECT_EQ (row->item, nullptr);
    EXPECT_EQ (row->button.item, nullptr);
}

TEST (BrowserItemButton, AFavouriteStarIsFilledAndAnotherOnlyOutlined)
{
    BrowserRecords records;
    const float savedLine = UIScale::lineUnit;
    // lineUnit is global, so it is fixed at 1 for stable stroke widths and restored after
    // rendering.
    UIScale::lineUnit = 1.0f;

    juce::Image images[2];
    for (bool favourite : { false, true })
    {
        records.preset (0)->isFavourite = favourite;
        BrowserItemButton button;
        button.item = records.preset (0);
        button.setBounds (0, 0, 40, 40);
        images[favourite ? 1 : 0] = GuiTest::render (button);
        GuiTest::writeSnapshot (images[favourite ? 1 : 0], favourite ? "browser-star-favourite" : "browser-star");
    }
    UIScale::lineUnit = savedLine;

    // The star's centre is white only when it is filled; its top point is drawn in both.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (images[1], 20, 21), juce::Colours::white));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (images[0], 20, 21), GuiTest::background));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (images[0], 20, 7), juce::Colours::white, 90));
}

TEST (BrowserItemButton, DirectoriesShowTheirKindsIcon)
{
    BrowserRecords records;
    juce::Image red (juce::Image::ARGB, 48, 48, true);
    red.clear (red.getBounds(), juce::Colours::red);
    records.user()->setImage (red);

    struct Case { PresetDirectory* directory; const char* name; juce::Point<int> probe; juce::Colour expected; };
    // Probes: the All icon leaves the centre empty, User draws the image set on it (red), and
    // Favourites draws a white star.
    const Case cases[] = {
        { records.all(), "all", { 20, 20 }, GuiTest::background },
        { records.user(), "user", { 20, 20 }, juce::Colours::red },
        { records.favourites(), "favourites", { 20, 21 }, juce::Colours::white },
        // The folder outline's left side at 0.18 of the width; its inside stays empty.
        { records.pack(), "pack", { 20, 24 }, GuiTest::background },
    };
    for (const auto& c : cases)
    {
        BrowserItemButton button;
        button.item = c.directory;
        button.setBounds (0, 0, 40, 40);
        const auto image = GuiTest::render (button);
        GuiTest::writeSnapshot (image, juce::String ("browser-icon-") + c.name);
        EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, c.probe.x, c.probe.y), c.expected)) << c.name;
    }

    BrowserItemButton pack;
    pack.item = records.pack();
    pack.setBounds (0, 0, 40, 40);
    const auto image = GuiTest::render (pack);
    // 0.18 of the 40-pixel width is 7.2, which the strip starting at x 6 covers. Some bright pixel
    // there shows the folder's left side is drawn.
    EXPECT_GT (GuiTest::countPixels (image, { 6, 10, 3, 20 }, [] (juce::Colour c) { return c.getBrightness() > 0.5f; }), 0);
}
