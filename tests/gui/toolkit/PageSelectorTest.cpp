/*
 * Tests PageSelector's tab layout, how a second setPages replaces the tabs, the delegate call on
 * each tab click, and the range check on the selected index. RecordingPageDelegate stores every
 * reported index in order, so a run of clicks can be compared with the expected sequence.
 */
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/PageSelector.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct RecordingPageDelegate : PageSelectorDelegate
    {
        void pageSelected (int index) override { pages.push_back (index); }
        std::vector<int> pages;
    };

    const std::vector<std::string> sixPages { "MAIN", "OPERATORS", "FILTER", "MODULATION", "SEQUENCER", "EFFECTS" };
}

TEST (PageSelector, TabsShareTheWidth)
{
    // Tabs sit inside a one-pixel inset and are 28 high in a 30-high selector. A width of 602
    // leaves 600 for six tabs of 100 starting at x 1. A width of 500 leaves 498 for five tabs,
    // each 99 wide, placed at truncated 1 + i × 99.6: 1, 100, 200, 299 and 399.
    struct Case { int pages; int width; std::vector<int> xs; int tabWidth; };
    const Case cases[] = {
        { 6, 602, { 1, 101, 201, 301, 401, 501 }, 100 },
        { 5, 502, { 1, 101, 201, 301, 401 }, 100 },
        { 5, 500, { 1, 100, 200, 299, 399 }, 99 },
    };
    for (const auto& c : cases)
    {
        PageSelector selector (nullptr);
        selector.setSize (c.width, 30);
        selector.setPages (std::vector<std::string> (sixPages.begin(), sixPages.begin() + c.pages), 0);
        ASSERT_EQ ((int) selector.tabs.size(), c.pages);
        for (int i = 0; i < c.pages; ++i)
        {
            EXPECT_EQ (selector.tabs[(size_t) i]->getBounds(), juce::Rectangle<int> (c.xs[(size_t) i], 1, c.tabWidth, 28)) << c.width << " tab " << i;
        }
    }
    // A height of 1 leaves nothing after the inset, so the tabs come out 0 high rather than
    // negative.
    PageSelector flat (nullptr);
    flat.setSize (600, 1);
    flat.setPages (sixPages, 0);
    EXPECT_EQ (flat.tabs[0]->getHeight(), 0);
}

TEST (PageSelector, SettingPagesAgainReplacesTheTabs)
{
    PageSelector selector (nullptr);
    selector.setSize (602, 30);
    selector.setPages (sixPages, 2);
    // The second call must remove the first six tabs. A child count of 6 shows none were left
    // behind, and the toggle moves from index 2 to 4.
    selector.setPages (sixPages, 4);
    ASSERT_EQ (selector.tabs.size(), 6u);
    EXPECT_EQ (selector.getNumChildComponents(), 6);
    EXPECT_TRUE (selector.tabs[4]->getToggleState());
    EXPECT_FALSE (selector.tabs[2]->getToggleState());
}

TEST (PageSelector, ClickingATabReportsItsIndexEvenWhenSelected)
{
    ScopedEditorScale scale (590.0f);
    RecordingPageDelegate delegate;
    PageSelector selector (&delegate);
    selector.setSize (602, 40);
    selector.setPages (sixPages, 1);
    GuiTest::writeSnapshot (GuiTest::render (selector), "page-selector");
    {
        GuiTest::SyntheticMouse mouse (selector);
        // x 150 falls in tab 1 (x 101..200), which is already selected but must still be reported.
        // x 350 falls in tab 3.
        mouse.click ({ 150, 20 });
        mouse.click ({ 350, 20 });
    }
    EXPECT_EQ (delegate.pages, (std::vector<int> { 1, 3 }));
    EXPECT_TRUE (selector.tabs[3]->getToggleState());
    EXPECT_FALSE (selector.tabs[1]->getToggleState());

    const auto image = GuiTest::render (selector);
    // x 305 lies inside tab 3, which is now the selected tab.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 305, 5), juce::Colour (0xffeee2df), 4)) << "the selected tab is a light box";
}

TEST (PageSelector, ASelectedIndexOutsideTheTabsTurnsNoneOn)
{
    PageSelector selector (nullptr);
    selector.setSize (602, 30);
    // Index 9 is past the sixth tab, so no tab is toggled on.
    selector.setPages (sixPages, 9);
    for (auto& tab : selector.tabs)
        EXPECT_FALSE (tab->getToggleState());
}
