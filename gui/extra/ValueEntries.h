#pragma once

#include "gui/toolkit/UIContainer.h"

#include <initializer_list>
#include <vector>

// Right-press value entry for containers that edit several parameters: one entry per
// parameter that is there (once), in the given order, named by its identifier in spaced words.
namespace ValueEntries
{
    std::vector<ControlEditorEntry> forParameters (std::initializer_list<Parameter*>);

    // On a right press, hands the entries to the container's delegate (when it has one and
    // there is anything to edit). Returns whether the press was a right press.
    bool showOnRightPress (UIContainer&, const juce::MouseEvent&, std::initializer_list<Parameter*>);
}
