/*
 * Stores how each parameter is displayed, in a std::map keyed by parameter id. get never inserts
 * an entry, while getOrInsert may.
 */
#include "gui/editor/design/ControlDescription.h"

ControlDescription::ControlDescription (std::string label_, int containerType_, std::vector<int> linkedParameterIds_,
                                        bool flag_, std::vector<std::string> optionNames_,
                                        std::array<bool, 2> separators_, std::vector<float> values_)
    : label (std::move (label_)),
      containerType (containerType_),
      linkedParameterIds (std::move (linkedParameterIds_)),
      flag (flag_),
      optionNames (std::move (optionNames_)),
      separators (separators_),
      values (std::move (values_))
{
}

ControlDescriptionMap::ControlDescriptionMap (const std::vector<std::pair<int, ControlDescription>>& pairs)
{
    for (const auto& [id, description] : pairs)
        entries.emplace (id, description);
}

const ControlDescription& ControlDescriptionMap::get (int id) const noexcept
{
    // Every missing id returns this one shared default object.
    static const ControlDescription none;
    const auto found = entries.find (id);
    return found != entries.end() ? found->second : none;
}

ControlDescription& ControlDescriptionMap::getOrInsert (int id)
{
    // operator[] default-constructs a missing entry, whose containerType is noContainer.
    return entries[id];
}
