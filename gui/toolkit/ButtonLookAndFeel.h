#pragma once

#include "gui/toolkit/CommonLookAndFeel.h"

// Text buttons and toggles (radio choices, on/off switches, page tabs): text in a box, or one
// of a fixed set of icons named by the button's text, or the power and record symbols.
class ButtonLookAndFeel : public CommonLookAndFeel
{
public:
    juce::String onText { "ON" };
    juce::String offText { "OFF" };
    bool useCustomColours = false;
    juce::Colour onTextColour { 0xff000000 };
    juce::Colour offTextColour { 0xff000000 };
    juce::Colour onBackgroundColour { 0xff000000 };
    juce::Colour offBackgroundColour { 0xff000000 };
    bool squareBox = false;
    bool powerIcon = false;
    bool recordIcon = false;
    bool drawsIcon = false;
    bool drawsOutline = true;
    bool offGradient = false;
    bool largeText = false;
    int maxTextLength = -1;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // The box a toggle draws in: the whole button, or a centred square (smaller for the
    // power and record symbols).
    juce::Rectangle<float> toggleBox (float width, float height) const;
    // The text a toggle shows: its own, else the on or off text, cut to maxTextLength.
    juce::String toggleText (const juce::Button&) const;

private:
    void drawIcon (juce::Graphics&, const juce::Button&, juce::Rectangle<float> box);
};
