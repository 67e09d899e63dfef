/*
 * Draws a cursor as a bracket open on the side away from its line, filled with a gradient that
 * fades away from that line. A left-button press starts a drag, each move becomes a 0-to-1
 * position across the parent's width reported to the delegate, and the release ends it. While
 * dragging it paints in a fixed highlight colour instead of its own.
 */
#include "gui/extra/SampleCursor.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>

SampleCursor::SampleCursor (int cursorIndex, int cursorKind, juce::Colour cursorColour, SampleCursorDelegate* cursorDelegate)
    : kind (cursorKind), index (cursorIndex), delegate (cursorDelegate)
{
    colour = cursorColour;
}

void SampleCursor::paint (juce::Graphics& g)
{
    const auto shown = dragging ? juce::Colour (0xffeee2df) : colour;
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const bool left = kind == lineOnLeft;

    juce::Path bracket;
    // For a left-line cursor the path runs top-right, top-left, bottom-left, bottom-right, leaving
    // the right side open.
    bracket.startNewSubPath (left ? width : 0.0f, 0.0f);
    bracket.lineTo (left ? 0.0f : width, 0.0f);
    bracket.lineTo (left ? 0.0f : width, height);
    bracket.lineTo (left ? width : 0.0f, height);
    g.setColour (shown);
    g.strokePath (bracket, juce::PathStrokeType (2.0f * getScaledLineThickness()));

    const float lineX = left ? 0.0f : width;
    g.setGradientFill (juce::ColourGradient (shown, lineX, 0.0f, shown.withAlpha (0.0f), width - lineX, 0.0f, false));
    g.fillRect (getLocalBounds());
}

void SampleCursor::mouseDown (const juce::MouseEvent& e)
{
    // Other buttons neither start a drag nor report a grab.
    if (! e.mods.isLeftButtonDown())
        return;
    dragging = true;
    if (delegate != nullptr)
        delegate->cursorGrabbed (index);
    repaint();
}

void SampleCursor::mouseDrag (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    // Skips moves without a left press, and a parent with no width, which would divide by zero.
    if (! dragging || parent == nullptr || parent->getWidth() <= 0)
        return;
    const float x = e.getEventRelativeTo (parent).position.x;
    // Measured in the parent's coordinates, so the result does not depend on where the cursor now
    // sits; positions past either edge clamp to 0 or 1.
    position = std::clamp (x / static_cast<float> (parent->getWidth()), 0.0f, 1.0f);
    if (delegate != nullptr)
        delegate->cursorMoved (index, position);
}

void SampleCursor::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    if (delegate != nullptr)
        delegate->cursorReleased (index);
    repaint();
}
