#pragma once

#include "gui/editor/design/PageSlot.h"
#include "gui/editor/design/SectionLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The arithmetic that turns pages of slots and sections of columns into rectangles, kept
// apart from the components so that it can be checked without them. Sizes are truncated to
// whole pixels the way the components place their children. A zero total of units lays out
// nothing instead of dividing by zero.
namespace LayoutArithmetic
{
    struct PageTotals
    {
        float widthUnits = 0.0f;  // the widest row's sum of width units
        float heightUnits = 0.0f; // the sum over rows of each row's smallest height units
    };

    PageTotals computePageTotals (const std::vector<PageSlot>& slots);

    // One rectangle per slot, in slot order, on a page of the given size.
    std::vector<juce::Rectangle<int>> placeSlots (const std::vector<PageSlot>& slots, float width, float height);

    // The area inside a section's margins: twice the margin at the sides, once at top and bottom.
    juce::Rectangle<int> sectionContentArea (int width, int height, float margin);

    // The height of a section's title row for the shared UI font's height.
    float titleHeightForFont (float uiFontHeight);

    struct ItemBox
    {
        const SectionItem* item; // points into the columns that were laid out
        juce::Rectangle<int> bounds;
    };

    // One box per item, column by column from the left, items from the top, below a title
    // row of `titleHeight`. Each box is one pixel larger than its share, so that neighbours
    // overlap instead of leaving a gap after truncation. Nothing is laid out when the column
    // weights or the tallest column's units sum to zero or less.
    std::vector<ItemBox> placeItems (const std::vector<SectionColumn>& columns, juce::Rectangle<int> contentArea,
                                     float titleHeight);
}
