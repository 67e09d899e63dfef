#pragma once

#include "gui/toolkit/ComboBoxLookAndFeel.h"
#include "gui/toolkit/CustomArrowButton.h"
#include "gui/toolkit/ParameterListenerContainer.h"

// A choice parameter as a selector row: a previous arrow, the current item (text or picture),
// a next arrow, and a pop-up menu over the whole row. Item i has menu id i + 1.
class DropdownListContainer : public ParameterListenerContainer
{
public:
    DropdownListContainer (ParameterBase* parameter, std::string name, std::vector<std::string> strings, std::vector<float> values);
    ~DropdownListContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void resized() override;

    // Menu item i + 1 shows picture i instead of its text (the algorithm selector).
    void setItemImages (juce::Array<juce::Image> images);

    // Item i drawn in colour i (items without one in the accent colour); a later accent
    // colour leaves them as they are.
    void setItemColours (const std::vector<juce::Colour>& colours);
    // Adds every item again: in its value colour while useValueColours is set, else in the
    // accent colour.
    void recolourItems() { rebuildMenu (accentColour); }

    void selectNext();
    void selectPrevious();
    int getSelectedIndex() const noexcept { return selectedIndex.load(); }

    // "ModWheel" -> "Mod Wheel".
    static juce::String spacedItemText (const std::string&);

    Parameter* const choiceParameter;
    bool showArrows = true;
    bool useValueColours = false;
    // When set, the editor leaves the items' colours as they are.
    bool fixedItemColours = false;
    juce::StringArray items;
    juce::Array<juce::Image> itemImages;

    // Declared before the children that draw with it.
    ComboBoxLookAndFeel lookAndFeel;
    juce::Label valueLabel;
    juce::ImageComponent imageComponent;
    juce::ComboBox comboBox;
    CustomArrowButton previousButton { "previous", 0.5f, juce::Colour (CommonLookAndFeel::defaultAccent) };
    CustomArrowButton nextButton { "next", 0.0f, juce::Colour (CommonLookAndFeel::defaultAccent) };

protected:
    void onValueArrived (float value) override;

private:
    void rebuildMenu (juce::Colour textColour);
    void chooseFromMenu();
    void select (int index);

    std::vector<float> itemColours;
    std::atomic<int> selectedIndex { 0 };
};
