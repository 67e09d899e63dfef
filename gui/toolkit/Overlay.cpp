/*
 * Paints a rounded panel over contentArea and hides the overlay when a click lands outside it; by
 * default contentArea is the whole component.
 */
#include "gui/toolkit/Overlay.h"

#include <cmath>

void Overlay::mouseDown (const juce::MouseEvent& event)
{
    if (! contentArea.contains (event.getPosition()))
        setVisible (false);
}

juce::uint8 Overlay::panelAlpha() const noexcept
{
    // The negated comparison also sends a NaN opacity to 0; 0.5 gives lround(127.5) = 128.
    if (! (opacity > 0.0f))
        return 0;
    if (opacity >= 1.0f)
        return 255;
    return (juce::uint8) std::lround (opacity * 255.0f);
}

void Overlay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (panelColour).withAlpha (panelAlpha()));
    g.fillRoundedRectangle (contentArea.toFloat(), 0.015f * (float) contentArea.getHeight());
}

void Overlay::resized()
{
    contentArea = getLocalBounds();
}
