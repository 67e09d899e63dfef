#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dropdown control's previous and next arrows: a filled triangle with a soft shadow that
// moves a pixel right and down while pressed. The direction is a fraction of a full turn
// (0.0 points right, 0.5 left).
class CustomArrowButton : public juce::ArrowButton
{
public:
    CustomArrowButton (const juce::String& name, float arrowDirection, juce::Colour colourToUse);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    // The arrow fitted into the button as it is drawn, pressed or not.
    juce::Path arrowForDrawing (bool down) const;

    juce::Colour arrowColour;
    juce::Path arrowPath;
};
