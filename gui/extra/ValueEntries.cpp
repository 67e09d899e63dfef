/*
 * Turns a list of parameters into control-editor entries and shows them on a right press. The
 * press handler builds its entries through the list builder.
 */
#include "gui/extra/ValueEntries.h"

#include <algorithm>

namespace ValueEntries
{
    std::vector<ControlEditorEntry> forParameters (std::initializer_list<Parameter*> parameters)
    {
        std::vector<ControlEditorEntry> entries;
        for (auto* parameter : parameters)
        {
            // Duplicates are found by pointer, so {a, nullptr, a} gives a single entry. Null
            // pointers are skipped.
            const bool listed = std::any_of (entries.begin(), entries.end(), [parameter] (const auto& e) { return e.parameter == parameter; });
            if (parameter != nullptr && ! listed)
                entries.emplace_back (toSpacedWords (parameter->name), parameter);
        }
        return entries;
    }

    bool showOnRightPress (UIContainer& container, const juce::MouseEvent& event, std::initializer_list<Parameter*> parameters)
    {
        if (! event.mods.isRightButtonDown())
            return false;
        if (container.delegate != nullptr)
            if (auto entries = forParameters (parameters); ! entries.empty())
                container.delegate->showControlEditor (std::move (entries));
        // Returns true on every right press, even when there is no delegate or nothing to show.
        return true;
    }
}
