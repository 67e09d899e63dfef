/*
 * Checks the layout arithmetic the editor relies on: the scaled margin and title height, how
 * placeItems shares a section's content area among weighted columns and their items, and how
 * placeSlots shares a page among sections by width units, height units and rows. Most tests set
 * the 590-pixel design scale through ScopedEditorScale, so margins and fonts take their design
 * values. Expected sizes come from truncating float positions to int, with each box one pixel
 * larger. The last two tests lay out every page of IlvexDesign at two window sizes and check each
 * control box against its section and its neighbours.
 */
#include "gui/editor/design/IlvexDesign.h"
#include "gui/editor/design/LayoutArithmetic.h"

#include "engine/parameters/FmParameterList.h"

#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

using namespace LayoutArithmetic;

namespace
{
    // Makes one slot per entry of widthUnits, with no section component and a final constructor
    // argument of 0. Missing heights default to 1 and missing rows to 0. A non-empty heightUnits
    // or rows must be at least as long as widthUnits, since both are read at the same index.
    std::vector<PageSlot> slotsOf (std::vector<float> widthUnits, std::vector<float> heightUnits = {},
                                   std::vector<int> rows = {})
    {
        std::vector<PageSlot> slots;
        for (std::size_t i = 0; i < widthUnits.size(); ++i)
            slots.emplace_back (nullptr, widthUnits[i], rows.empty() ? 0 : rows[i],
                                heightUnits.empty() ? 1.0f : heightUnits[i], 0);
        return slots;
    }
}

TEST (LayoutArithmetic, SectionContentAreaAt590)
{
    const ScopedEditorScale scale (590.0f);
    const float m = UIScale::scaledMargin();
    EXPECT_NEAR (m, 2.50386f, 1e-4f);
    // The expected box fits a horizontal inset of twice the margin and a vertical inset of one
    // margin, each truncated: (int) (2 × 2.50386) = 5 and (int) 2.50386 = 2, leaving 300 − 10 =
    // 290 by 200 − 4 = 196.
    EXPECT_EQ (sectionContentArea (300, 200, m), juce::Rectangle<int> (5, 2, 290, 196));
    // A section smaller than its margins has no content.
    EXPECT_EQ (sectionContentArea (3, 1, 1.0f), juce::Rectangle<int> (2, 1, 0, 0));
}

TEST (LayoutArithmetic, TitleHeightAt590)
{
    const ScopedEditorScale scale (590.0f);
    const float fontHeight = getUIFont().getHeight();
    EXPECT_NEAR (fontHeight, 22.762f, 1e-3f);
    const float title = titleHeightForFont (fontHeight);
    EXPECT_NEAR (title, 37.558f, 1e-3f);
    // Title rows are laid out with this truncated height of 37.
    EXPECT_EQ ((int) title, 37);
}

TEST (LayoutArithmetic, ColumnsShareTheContentWidthByWeight)
{
    const std::vector<SectionColumn> columns { { { SectionItem (1) }, 1.0f }, { { SectionItem (2) }, 2.0f } };
    // Weights 1 and 2 split 290 pixels into 96.666664 and 193.33333. With no title, the items take
    // the whole height.
    const auto boxes = placeItems (columns, { 5, 2, 290, 196 }, 0.0f);
    ASSERT_EQ (boxes.size(), 2u);
    EXPECT_EQ (boxes[0].item->parameterId, 1);
    EXPECT_EQ (boxes[0].bounds.getX(), 5);
    EXPECT_EQ (boxes[0].bounds.getWidth(), 97); // (int) (96.666664 + 1)
    EXPECT_EQ (boxes[1].bounds.getX(), 101);    // (int) (5 + 96.666664)
    // (int) (193.33333 + 1) = 194. The first box's extra pixel reaches x 102, so it overlaps the
    // second box by one pixel.
    EXPECT_EQ (boxes[1].bounds.getWidth(), 194);
}

TEST (LayoutArithmetic, AWideItemReachesOverTheNextColumn)
{
    const std::vector<SectionColumn> columns { { { SectionItem (1, {}, 1.0f, 0.0f, 2.0f) }, 1.0f },
                                               { { SectionItem (2, {}, 1.0f, 1.0f) }, 1.0f } };
    // Item 1 reaches over both 100-pixel columns, and the expected boxes put item 2 one height
    // unit down its column. That makes two height units of 50 pixels: item 1 is 200 + 1 wide, both
    // boxes are 50 + 1 tall, and item 2 starts at y 50.
    const auto boxes = placeItems (columns, { 0, 0, 200, 100 }, 0.0f);
    ASSERT_EQ (boxes.size(), 2u);
    EXPECT_EQ (boxes[0].bounds, juce::Rectangle<int> (0, 0, 201, 51));
    EXPECT_EQ (boxes[1].bounds, juce::Rectangle<int> (100, 50, 101, 51));
}

TEST (LayoutArithmetic, ATallItemTakesTheWholeHeightBelowTheTitle)
{
    const std::vector<SectionColumn> columns { { { SectionItem (1, { 9 }, 3.0f) }, 1.0f },
                                               { { SectionItem (2), SectionItem (3), SectionItem (4) }, 1.0f } };
    // The 37.558-pixel title row comes off the top of the 196-pixel content area first. The left
    // item's three height units then fill the 158.442 pixels left, and so do the three single-unit
    // items of the right column.
    const auto boxes = placeItems (columns, { 5, 2, 290, 196 }, 37.558f);
    ASSERT_EQ (boxes.size(), 4u);
    EXPECT_EQ (boxes[0].bounds.getY(), 39);               // (int) (2 + 37.558)
    EXPECT_EQ (boxes[0].bounds.getHeight(), 159);         // (int) (196 - 37.558 + 1)
    EXPECT_EQ (boxes[0].item->alternateIds, std::vector<int> { 9 }); // alternates share the box
    EXPECT_EQ (boxes[3].bounds.getBottom(), boxes[0].bounds.getBottom());
}

TEST (LayoutArithmetic, NothingIsLaidOutWithoutUnits)
{
    // An empty column list, a column of zero weight, an item of zero height and a column with no
    // items each give no boxes.
    EXPECT_TRUE (placeItems ({}, { 0, 0, 100, 100 }, 10.0f).empty());
    EXPECT_TRUE (placeItems ({ { { SectionItem (1) }, 0.0f } }, { 0, 0, 100, 100 }, 10.0f).empty());
    EXPECT_TRUE (placeItems ({ { { SectionItem (1, {}, 0.0f) }, 1.0f } }, { 0, 0, 100, 100 }, 10.0f).empty());
    EXPECT_TRUE (placeItems ({ { {}, 1.0f } }, { 0, 0, 100, 100 }, 10.0f).empty());

    EXPECT_TRUE (placeSlots ({}, 1400.0f, 443.0f).empty());
    // placeSlots, by contrast, still returns a rectangle for each slot when the units sum to zero,
    // sized 0 along that axis.
    const auto zeroWidth = placeSlots (slotsOf ({ 0.0f, 0.0f }), 1400.0f, 443.0f);
    ASSERT_EQ (zeroWidth.size(), 2u);
    EXPECT_EQ (zeroWidth[1], juce::Rectangle<int> (0, 0, 0, 443));
    const auto zeroHeight = placeSlots (slotsOf ({ 1.0f }, { 0.0f }), 1400.0f, 443.0f);
    EXPECT_EQ (zeroHeight[0], juce::Rectangle<int> (0, 0, 1400, 0));
}

TEST (LayoutArithmetic, PageOfOneRowSharesTheWidthByUnits)
{
    const auto slots = slotsOf ({ 1.0f, 2.0f, 1.0f });
    const auto totals = computePageTotals (slots);
    EXPECT_EQ (totals.widthUnits, 4.0f);
    EXPECT_EQ (totals.heightUnits, 1.0f);
    // 1400 / 4 = 350 pixels per width unit. The two-unit slot is 700 wide, and the third starts at
    // 350 + 700 = 1050.
    const auto rectangles = placeSlots (slots, 1400.0f, 443.0f);
    const std::vector<juce::Rectangle<int>> expected { { 0, 0, 350, 443 }, { 350, 0, 700, 443 }, { 1050, 0, 350, 443 } };
    EXPECT_EQ (rectangles, expected);
}

TEST (LayoutArithmetic, RowHeightIsItsSmallestSlot)
{
    const auto slots = slotsOf ({ 1.0f, 1.0f }, { 1.0f, 0.5f });
    EXPECT_EQ (computePageTotals (slots).heightUnits, 0.5f);
    // The page height is spread over 0.5 units, so one unit is 886 pixels and the first slot, of
    // height 1, is twice the page height.
    EXPECT_EQ (placeSlots (slots, 1400.0f, 443.0f)[0].getHeight(), 886);
}

TEST (LayoutArithmetic, ASecondRowStartsBelowItsAnchor)
{
    auto slots = slotsOf ({ 1.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f }, { 0, 0, 1 });
    slots[2].anchorIndex = 1;
    const auto totals = computePageTotals (slots);
    // Slot 2 sits on a second row, so the page counts two height units, while the width stays that
    // of the first row's two slots.
    EXPECT_EQ (totals.widthUnits, 2.0f);
    EXPECT_EQ (totals.heightUnits, 2.0f);
    const auto rectangles = placeSlots (slots, 1000.0f, 400.0f);
    // 500 pixels per width unit and 200 per height unit put slot 2 at its anchor's x of 500, one
    // row down at y 200.
    EXPECT_EQ (rectangles[2], juce::Rectangle<int> (500, 200, 500, 200));

    // An anchor outside the slots placed so far falls back to the slot just before.
    slots[2].anchorIndex = 7;
    EXPECT_EQ (placeSlots (slots, 1000.0f, 400.0f)[2], juce::Rectangle<int> (500, 200, 500, 200));
}

namespace
{
    struct WindowSize
    {
        float width;
        float height;
    };

    // The pages as the first editor of the instrument lays them out in a window of that size.
    void expectEveryBoxInsideItsSectionAndApart (const WindowSize window)
    {
        const ScopedEditorScale scale (590.0f, window.height);
        const float s = window.height / UIScale::initialHeight;
        const float header = s * UIScale::headerHeight;
        const float pageSelector = s * UIScale::pageSelectorHeight;
        // Header, page selector and keyboard heights are scaled by s. The page area is what
        // remains between them, starting below the page selector.
        const juce::Rectangle<int> page (0, (int) (header + pageSelector), (int) window.width,
                                         (int) (window.height - header - pageSelector - s * UIScale::keyboardHeight));
        const float margin = UIScale::scaledMargin();
        const float title = titleHeightForFont (getUIFont().getHeight());

        const FmParameterList parameters;
        const IlvexDesign design;
        const auto& sections = design.getSectionDescriptions();
        const std::vector<Section*> noComponents (sections.size(), nullptr);

        for (const auto& pageDescription : design.getPageDescriptions())
        {
            const auto rectangles = placeSlots (pageDescription.makeSlots (noComponents), (float) page.getWidth(),
                                                (float) page.getHeight());
            for (std::size_t slot = 0; slot < rectangles.size(); ++slot)
            {
                // Rectangles come back in the page's slot order, so slot indexes straight into the
                // page's section list.
                const auto& section = sections[(std::size_t) pageDescription.sections[slot].sectionIndex];
                const auto sectionBounds = rectangles[slot];
                SCOPED_TRACE (pageDescription.name + " / " + section.name);
                EXPECT_TRUE (page.withZeroOrigin().contains (sectionBounds));

                const auto local = sectionBounds.withZeroOrigin();
                const auto content = sectionContentArea (local.getWidth(), local.getHeight(), margin);
                // Boxes come out in section-local coordinates, which is why they are checked
                // against local rather than sectionBounds.
                const auto boxes = placeItems (section.columns, content, title);
                for (std::size_t i = 0; i < boxes.size(); ++i)
                {
                    const auto& box = boxes[i].bounds;
                    const auto name = parameters.getDescriptor (boxes[i].item->parameterId)->name;
                    EXPECT_FALSE (box.isEmpty()) << name;
                    EXPECT_TRUE (local.contains (box)) << name << " " << box.toString();
                    EXPECT_GE (box.getY(), content.getY() + (int) title) << name;
                    for (std::size_t j = i + 1; j < boxes.size(); ++j)
                    {
                        // Neighbours share at most the one pixel every box is given extra.
                        const auto overlap = box.getIntersection (boxes[j].bounds);
                        // Each box is one pixel larger than its share, so neighbours meeting along
                        // an edge intersect in a strip one pixel wide or tall; anything thicker is
                        // a real overlap.
                        EXPECT_TRUE (overlap.getWidth() <= 1 || overlap.getHeight() <= 1)
                            << name << " overlaps " << parameters.getDescriptor (boxes[j].item->parameterId)->name;
                    }
                }
            }
        }
    }
}

TEST (LayoutArithmetic, EveryControlFitsItsSectionAtTheDesignSize)
{
    expectEveryBoxInsideItsSectionAndApart ({ 1400.0f, 590.0f });
}

TEST (LayoutArithmetic, EveryControlFitsItsSectionAtTheSmallestSize)
{
    expectEveryBoxInsideItsSectionAndApart ({ 700.0f, 295.0f });
}
