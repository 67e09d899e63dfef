/*
 * Turns units into pixel rectangles. Page slots are sized by their share of the widest row and of
 * the summed row heights. Section items are sized by their column's weight share and by the
 * tallest column's unit count. Positions are accumulated in floats and truncated only when the
 * integer rectangles are made.
 */
#include "gui/editor/design/LayoutArithmetic.h"

#include <algorithm>
#include <map>

namespace LayoutArithmetic
{
    PageTotals computePageTotals (const std::vector<PageSlot>& slots)
    {
        // Keyed by row, so the slots of a row need not be adjacent for the totals.
        std::map<int, float> widthByRow;
        std::map<int, float> heightByRow;
        for (const auto& slot : slots)
        {
            widthByRow[slot.row] += slot.widthUnits;
            const auto [height, inserted] = heightByRow.emplace (slot.row, slot.heightUnits);
            // Row 0 with widths 2 and 3 and heights 1 and 2, plus row 1 with width 4 and height 1,
            // gives totals 5 wide and 2 high.
            if (! inserted)
                height->second = std::min (height->second, slot.heightUnits);
        }

        PageTotals totals;
        for (const auto& [row, width] : widthByRow)
            totals.widthUnits = std::max (totals.widthUnits, width);
        for (const auto& [row, height] : heightByRow)
            totals.heightUnits += height;
        return totals;
    }

    std::vector<juce::Rectangle<int>> placeSlots (const std::vector<PageSlot>& slots, float width, float height)
    {
        const auto totals = computePageTotals (slots);
        const auto share = [] (float size, float units, float total) { return total > 0.0f ? size * units / total : 0.0f; };

        std::vector<juce::Rectangle<float>> placed;
        float x = 0.0f;
        float y = 0.0f;
        for (std::size_t i = 0; i < slots.size(); ++i)
        {
            const auto& slot = slots[i];
            // Only a change from the previous slot's row starts a new row, so each row's slots
            // must be contiguous in the list.
            if (i > 0 && slot.row != slots[i - 1].row)
            {
                // A new row begins below its anchor; an anchor outside the slots placed so
                // far means the slot just before it.
                const bool anchorValid = slot.anchorIndex >= 0 && (std::size_t) slot.anchorIndex < i;
                const auto& anchor = placed[anchorValid ? (std::size_t) slot.anchorIndex : i - 1];
                x = anchor.getX();
                y = anchor.getBottom();
            }
            // Each slot uses its own height units, so a slot taller than its row's minimum reaches
            // below the row. A width of 1400 over 14 units gives a 2-unit slot 200 pixels.
            placed.emplace_back (x, y, share (width, slot.widthUnits, totals.widthUnits),
                                 share (height, slot.heightUnits, totals.heightUnits));
            x += placed.back().getWidth();
        }

        std::vector<juce::Rectangle<int>> rectangles;
        for (const auto& r : placed)
            rectangles.emplace_back ((int) r.getX(), (int) r.getY(), (int) r.getWidth(), (int) r.getHeight());
        return rectangles;
    }

    juce::Rectangle<int> sectionContentArea (int width, int height, float margin)
    {
        // With margin 5, a 200 by 100 section gets the area at (10, 5), 180 by 90; sizes that
        // would go below zero become zero.
        const int side = (int) (2.0f * margin);
        const int top = (int) margin;
        return { side, top, std::max (0, width - 2 * side), std::max (0, height - 2 * top) };
    }

    float titleHeightForFont (float uiFontHeight)
    {
        // A 16-pixel font gives a 26.4-pixel title row.
        return 1.1f * (1.5f * uiFontHeight);
    }

    std::vector<ItemBox> placeItems (const std::vector<SectionColumn>& columns, juce::Rectangle<int> contentArea,
                                     float titleHeight)
    {
        float weightSum = 0.0f;
        float tallest = 0.0f;
        for (const auto& column : columns)
        {
            weightSum += column.widthWeight;
            float units = 0.0f;
            for (const auto& item : column.items)
                units += item.heightUnits + item.gapUnits;
            tallest = std::max (tallest, units);
        }
        // This also keeps both divisions below from dividing by zero.
        if (weightSum <= 0.0f || tallest <= 0.0f)
            return {};

        const float cx = (float) contentArea.getX();
        const float cy = (float) contentArea.getY();
        const float columnUnit = (float) contentArea.getWidth() / weightSum;
        // The title row is taken off before dividing: 230 pixels of height, a 30-pixel title and a
        // tallest column of 6 units give about 33.3 pixels per unit.
        const float rowUnit = ((float) contentArea.getHeight() - titleHeight) / tallest;

        std::vector<ItemBox> boxes;
        float weightBefore = 0.0f;
        for (const auto& column : columns)
        {
            float top = 0.0f;
            for (const auto& item : column.items)
            {
                top += item.gapUnits;
                // The box keeps the item's address inside `columns`, so the boxes are usable only
                // while that vector lives unchanged.
                boxes.push_back ({ &item,
                                   { (int) (cx + columnUnit * weightBefore), (int) (top * rowUnit + cy + titleHeight),
                                     (int) (item.widthFraction * column.widthWeight * columnUnit + 1.0f),
                                     (int) (item.heightUnits * rowUnit + 1.0f) } });
                top += item.heightUnits;
            }
            weightBefore += column.widthWeight;
        }
        return boxes;
    }
}
