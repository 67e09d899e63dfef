/*
 * Turns a page's listed section shares into page slots, one per share, resolving each index
 * against the design's sections.
 */
#include "gui/editor/design/PageDescription.h"

std::vector<PageSlot> PageDescription::makeSlots (const std::vector<Section*>& sectionsByIndex) const
{
    std::vector<PageSlot> slots;
    for (const auto& share : sections)
    {
        // An index that is negative or past the end gives a null slot instead of reading out of
        // bounds; with three sections, index 3 or -1 both give null.
        const bool known = share.sectionIndex >= 0 && (std::size_t) share.sectionIndex < sectionsByIndex.size();
        // Only the width is taken from the share; row, height units and anchor keep PageSlot's
        // defaults, so every slot sits in row 0 at full height.
        slots.emplace_back (known ? sectionsByIndex[(std::size_t) share.sectionIndex] : nullptr, share.widthUnits);
    }
    return slots;
}
