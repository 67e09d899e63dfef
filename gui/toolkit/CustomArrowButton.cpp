/*
 * Builds the arrow once as a unit triangle turned about its centre. Each paint scales a copy into
 * the button, shadows it and fills it in the arrow colour. A pressed arrow moves one pixel right
 * and down and gets a tighter shadow.
 */
#include "gui/toolkit/CustomArrowButton.h"

CustomArrowButton::CustomArrowButton (const juce::String& name, float arrowDirection, juce::Colour colourToUse)
    : juce::ArrowButton (name, arrowDirection, colourToUse), arrowColour (colourToUse)
{
    arrowPath.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    arrowPath.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * arrowDirection, 0.5f, 0.5f));
}

juce::Path CustomArrowButton::arrowForDrawing (bool down) const
{
    const float offset = down ? 1.0f : 0.0f;
    // The arrow fills a square as wide as the button less 10 pixels, never negative, and centred
    // vertically. For example, a 24 by 30 button gives a 14-pixel square at y = 8.
    const auto side = (float) std::max (0, getWidth() - 10);
    auto arrow = arrowPath;
    arrow.scaleToFit (5.0f + offset, (float) (getHeight() - side) / 2.0f + offset, side, side, false);
    return arrow;
}

void CustomArrowButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto arrow = arrowForDrawing (down);
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x4c), down ? 2 : 4, {}).drawForPath (g, arrow);
    g.setColour (arrowColour);
    g.fillPath (arrow);
}
