#pragma once

#include "gui/editor/design/PageSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// One page of the editor: its sections side by side, each as wide as its share of the width
// units. The page does not own its sections; the design does.
class Page : public juce::Component
{
public:
    Page (std::vector<PageSlot> slots, std::string name);

    void resized() override;

    const std::vector<PageSlot> slots;
    const std::string name;
    const float totalWidthUnits;
    const float totalHeightUnits;
};
