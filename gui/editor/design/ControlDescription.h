#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

class UIContainer;

// How one parameter is shown: which container, under which label, with which further
// parameters and texts. Every id here is a parameter id, which is also the id of the
// container that shows that parameter.
struct ControlDescription
{
    static constexpr int noContainer = -1;

    ControlDescription() = default;
    ControlDescription (std::string label, int containerType, std::vector<int> linkedParameterIds, bool flag,
                        std::vector<std::string> optionNames, std::array<bool, 2> separators,
                        std::vector<float> values);

    // True when the editor builds or adopts a container for this description.
    bool producesContainer() const noexcept { return containerType >= 0 || customContainer != nullptr; }

    std::string label;
    int containerType = noContainer;
    std::vector<int> linkedParameterIds;
    bool flag = false;
    std::vector<std::string> optionNames;
    std::array<bool, 2> separators { false, false }; // left, right
    std::vector<float> values;
    // Written by the editor: the colour of the section that shows the control.
    juce::Colour colour { 0xff000000 };
    // A container made in advance by the design; the editor adopts (and deletes) it.
    UIContainer* customContainer = nullptr;
};

// The descriptions of a design by parameter id. Reading an id without an entry yields the
// default description (no container) and never throws.
class ControlDescriptionMap
{
public:
    using Entries = std::map<int, ControlDescription>;

    ControlDescriptionMap() = default;
    // The first pair for an id wins.
    explicit ControlDescriptionMap (const std::vector<std::pair<int, ControlDescription>>& pairs);

    // The description of `id`, or the default one when it has none.
    const ControlDescription& get (int id) const noexcept;
    // The description of `id`, inserting the default one when it has none; for the editor,
    // which writes section colours into the descriptions.
    ControlDescription& getOrInsert (int id);

    bool contains (int id) const noexcept { return entries.find (id) != entries.end(); }
    std::size_t size() const noexcept { return entries.size(); }
    Entries::const_iterator begin() const noexcept { return entries.begin(); }
    Entries::const_iterator end() const noexcept { return entries.end(); }

private:
    Entries entries;
};
