/*
 * Lays out one editor page by handing each slot's section the rectangle that LayoutArithmetic
 * computes for it. The width and height unit totals are fixed at construction from the slots, and
 * the sections are added as children once.
 */
#include "gui/editor/design/Page.h"

#include "gui/editor/design/LayoutArithmetic.h"
#include "gui/editor/design/Section.h"

// Both totals are taken from the same slot list, so they agree with what placeSlots later divides
// the page by.
Page::Page (std::vector<PageSlot> slots_, std::string name_)
    : slots (std::move (slots_)),
      name (std::move (name_)),
      totalWidthUnits (LayoutArithmetic::computePageTotals (slots).widthUnits),
      totalHeightUnits (LayoutArithmetic::computePageTotals (slots).heightUnits)
{
    // A slot whose section index was out of range carries null and is skipped here and in resized.
    for (const auto& slot : slots)
        if (slot.section != nullptr)
            addAndMakeVisible (slot.section);
}

void Page::resized()
{
    // placeSlots gives one rectangle per slot, in slot order, so rectangles[i] belongs to
    // slots[i].
    const auto rectangles = LayoutArithmetic::placeSlots (slots, (float) getWidth(), (float) getHeight());
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].section != nullptr)
            slots[i].section->setBounds (rectangles[i]);
}
