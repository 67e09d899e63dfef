/*
 * Constructors for the section layout records and the list of ids a section shows. getParameterIds
 * walks the description in a fixed order so callers can give each id a container in layout order.
 */
#include "gui/editor/design/SectionLayout.h"

#include <utility>

SectionItem::SectionItem (int parameterId_, std::vector<int> alternateIds_, float heightUnits_, float gapUnits_,
                          float widthFraction_)
    : parameterId (parameterId_),
      heightUnits (heightUnits_),
      gapUnits (gapUnits_),
      widthFraction (widthFraction_),
      alternateIds (std::move (alternateIds_))
{
}

SectionColumn::SectionColumn (std::vector<SectionItem> items_, float widthWeight_)
    : items (std::move (items_)), widthWeight (widthWeight_)
{
}

std::vector<int> SectionDescription::getParameterIds (bool switchInTitle) const
{
    std::vector<int> ids;
    // A negative id means the section has none; the switch counts only when it sits in the title.
    if (switchInTitle && switchParameterId >= 0)
        ids.push_back (switchParameterId);
    if (ledParameterId >= 0)
        ids.push_back (ledParameterId);
    for (const auto& column : columns)
        for (const auto& item : column.items)
        {
            // With switch 3, LED 5 and one item 7 with alternates 8 and 9, the result is 3, 5, 7,
            // 8, 9 with the flag and 5, 7, 8, 9 without; a repeated id is kept twice.
            ids.push_back (item.parameterId);
            ids.insert (ids.end(), item.alternateIds.begin(), item.alternateIds.end());
        }
    return ids;
}
