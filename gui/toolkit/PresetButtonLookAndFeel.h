#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Flat pill-shaped buttons and labels of the header, the preset browser, its dialogs and the
// value-entry panels. Colours come from the components' own text-button colour ids.
class PresetButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    juce::Font getLabelFont (juce::Label&) override;

    // The rounded area a toggle fills: the bounds less 2 pixels left and right, 1 top and bottom.
    static juce::Rectangle<int> toggleArea (int width, int height);
};

// The header's product button: the product name above, the version below.
class AppNameButtonLookAndFeel : public PresetButtonLookAndFeel
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    static const juce::String productName;
    // "v" and the build's version.
    static juce::String versionText();
};
