#pragma once

class Section;

// One section's place on a page. Consecutive slots with the same row key form one row.
struct PageSlot
{
    PageSlot (Section* section_, float widthUnits_, int row_ = 0, float heightUnits_ = 1.0f, int anchorIndex_ = 0)
        : section (section_), widthUnits (widthUnits_), row (row_), heightUnits (heightUnits_), anchorIndex (anchorIndex_)
    {
    }

    Section* section; // not owned
    float widthUnits;
    int row;
    float heightUnits;
    // For the first slot of a new row: the index, among the slots placed before it, of the
    // slot below which the row begins.
    int anchorIndex;
};
