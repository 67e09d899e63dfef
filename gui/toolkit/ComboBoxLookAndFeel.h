#pragma once

#include "gui/toolkit/CommonLookAndFeel.h"

// The dropdown control's popup menu. The combo box itself draws nothing: the control shows
// its value through its own label and arrows.
class ComboBoxLookAndFeel : public CommonLookAndFeel
{
public:
    juce::Colour menuColour { defaultAccent };
    bool largeMenuFont = false;

    // A long list spreads over more columns: one more for every 20 items.
    static int minimumColumnsFor (int numItems) { return numItems / 20 + 1; }

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override {}
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
};
