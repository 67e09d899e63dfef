#pragma once

#include "gui/toolkit/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Told of every toggle of a category button.
class CategoriesSelectorDelegate
{
public:
    virtual ~CategoriesSelectorDelegate() = default;
    // The categories that are on, lower case, in the order they were switched on.
    virtual void categoriesChanged (std::vector<juce::String> categories) = 0;
};

// One button's place in the selector: x offset, row index and width, as computed for a width.
struct ButtonSlot
{
    juce::ToggleButton* button = nullptr;
    float x = 0.0f;
    float row = 0.0f;
    float width = 0.0f;
};

// A block of toggle buttons, one per preset category, as wide as their labels. In rows mode
// (the browser's filter) they flow into centred rows; in single-row mode (the save-as dialog)
// they share one row.
class CategoriesSelector : public juce::Component
{
public:
    CategoriesSelector();
    ~CategoriesSelector() override;

    // Once: one button per name, labelled in upper case.
    void setCategories (const std::vector<juce::String>& names);
    // Switches on the buttons named in the list, without telling the delegate; the selection
    // becomes the list as given.
    void setSelectedCategories (std::vector<juce::String> categories);
    // Places the buttons for the given width and returns the number of rows (0 without buttons).
    std::size_t layoutButtons (float width);
    void resized() override;

    CategoriesSelectorDelegate* delegate = nullptr;
    std::vector<juce::String> selectedCategories;
    bool singleRow = false;
    PresetButtonLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    juce::Rectangle<int> area;
    std::vector<std::vector<ButtonSlot>> rows;

private:
    void buttonToggled (const juce::String& name, juce::ToggleButton& button);
};
