#pragma once

#include "presets/Preset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class BrowserListBoxModel;

// What a browser list reports to the browser.
class BrowserListBoxModelDelegate
{
public:
    virtual ~BrowserListBoxModelDelegate() = default;
    virtual void itemSelected (BrowserListBoxModel* model, PresetObject* item, int row) = 0;
    // The preset's mark is already changed.
    virtual void favouriteToggled (Preset* preset) = 0;
};

// What a row reports to its model: its star was clicked.
class BrowserListBoxItemDelegate
{
public:
    virtual ~BrowserListBoxItemDelegate() = default;
    virtual void favouriteToggled (Preset* preset) = 0;
};

// The icon at the left of a row: a directory's kind, or a preset's favourite star, which the
// user clicks to mark and unmark it. Draws itself, without a look-and-feel.
class BrowserItemButton : public juce::ToggleButton
{
public:
    void paint (juce::Graphics&) override;

    PresetObject* item = nullptr;
};

// One row of a browser list: the icon button and the item's name.
class BrowserListBoxItem : public juce::Component
{
public:
    BrowserListBoxItem();

    // Binds the row and its button to an item (null for a row past the end of the list).
    void setItem (PresetObject* item);
    void paint (juce::Graphics&) override;
    // The icon: a square of the row's height less 2, at (1, 1).
    void resized() override;

    BrowserListBoxItemDelegate* delegate = nullptr;
    PresetObject* item = nullptr;
    BrowserItemButton button;

private:
    void starClicked();
};

// The model of the browser's directory list and of its preset list. The items are pointers
// into the preset library, which outlives the browser; the browser replaces them whenever the
// library rebuilds its lists.
class BrowserListBoxModel : public juce::ListBoxModel, public BrowserListBoxItemDelegate
{
public:
    static constexpr juce::uint32 selectedRowColour = 0xff00b8f8;
    static constexpr juce::uint32 evenRowColour = 0xff252525;
    static constexpr juce::uint32 oddRowColour = 0xff2d2d2d;

    void setItems (std::vector<PresetObject*> newItems);
    // The first row showing this item; -1 when it is not listed.
    int indexOf (const PresetObject* item) const;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void favouriteToggled (Preset* preset) override;

    BrowserListBoxModelDelegate* delegate = nullptr;
    std::vector<PresetObject*> items;

private:
    bool isListed (int row) const noexcept { return row >= 0 && row < (int) items.size(); }
};

// Lists hold presets or directories; the browser hands them over as one kind of pointer.
template <typename Record>
std::vector<PresetObject*> asPresetObjects (const std::vector<Record*>& records)
{
    return { records.begin(), records.end() };
}
