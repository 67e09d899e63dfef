#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

// One control in a column of a section. Sizes are in the section's vertical units and in
// multiples of the column's width.
struct SectionItem
{
    SectionItem (int parameterId, std::vector<int> alternateIds = {}, float heightUnits = 1.0f, float gapUnits = 0.0f,
                 float widthFraction = 1.0f);

    int parameterId;
    float heightUnits;
    float gapUnits;     // space left above the item
    float widthFraction; // above 1 the item reaches over the columns to its right
    // Containers that take the same place; a switch rule shows one of them at a time.
    std::vector<int> alternateIds;
};

// One column of a section; items stack from the top in list order.
struct SectionColumn
{
    SectionColumn (std::vector<SectionItem> items, float widthWeight);

    std::vector<SectionItem> items;
    float widthWeight; // share of the section's content width
};

// Everything a section is made from: title, colour and columns, plus the optional
// title-row switch and LED.
struct SectionDescription
{
    std::string name;
    juce::Colour colour;
    std::vector<SectionColumn> columns;
    int switchParameterId = -1;
    int ledParameterId = -1;
    bool hideTitle = false;
    bool paintBackground = true;

    // Every id the section shows: the LED's, then each item's id followed by its alternates,
    // column by column. The title switch counts only when `switchInTitle` is set.
    std::vector<int> getParameterIds (bool switchInTitle = false) const;
};
