#pragma once

#include "gui/editor/design/PageSlot.h"

#include <string>
#include <vector>

// A page as a design lists it: its name and its sections, each by its index in the design's
// list of sections, side by side in one row at the page's full height.
struct PageDescription
{
    struct Share
    {
        int sectionIndex;
        float widthUnits;
    };

    std::string name;
    std::vector<Share> sections;

    // The page's slots over the given sections; an index outside them gives a slot without one.
    std::vector<PageSlot> makeSlots (const std::vector<Section*>& sectionsByIndex) const;
};
