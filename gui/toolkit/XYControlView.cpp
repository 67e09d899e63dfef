/*
 * Maps between pad positions 0..1 and the host parameters' plain values. A left-button drag writes
 * both parameters inside one undo transaction and change gesture, and paint draws the wash, the
 * handle and the frame. Positions x and y are atomics because parameterValueChanged can run on
 * another thread while the message thread paints. The listener and hover paths only set dirty, and
 * refresh, called by the owner's timer, repaints once for all changes since its last call. On
 * release the pad returns to restX and restY unless hold is set, and it writes those values to the
 * host.
 */
#include "gui/toolkit/XYControlView.h"

#include "gui/toolkit/HostParameterAssignment.h"
#include "gui/toolkit/UIScale.h"

void XYControlView::refresh()
{
    // exchange reads and clears the flag in one step, so a change that arrives between the test
    // and the clear is not lost.
    if (dirty.exchange (false))
        repaint();
}

void XYControlView::setParameterFromPosition (float position, juce::RangedAudioParameter* hostParameter, const XYAxis& axis)
{
    if (hostParameter != nullptr)
        HostParameterAssignment::assignWithinTransaction (*hostParameter, axis.minimum + (axis.maximum - axis.minimum) * position, drag);
}

float XYControlView::positionFromValue (float value, const XYAxis& axis) const
{
    const float width = axis.maximum - axis.minimum;
    // Value 3 on a 1..5 axis gives (3 - 1) / 4 = 0.5.
    return width != 0.0f ? (value - axis.minimum) / width : 0.0f;
}

void XYControlView::updateFromParameters()
{
    // The same mapping as dragging and the listener use, so a skewed parameter never jumps.
    if (xHostParameter != nullptr && xAxis != nullptr)
        x = positionFromValue (xHostParameter->convertFrom0to1 (xHostParameter->getValue()), *xAxis);
    if (yHostParameter != nullptr && yAxis != nullptr)
        y = positionFromValue (yHostParameter->convertFrom0to1 (yHostParameter->getValue()), *yAxis);
}

void XYControlView::parameterValueChanged (const juce::String& identifier, float value)
{
    // Compared as C strings: the audio thread may run this and must not allocate a juce::String.
    if (xAxis != nullptr && identifier == xAxis->identifier.c_str())
        x = positionFromValue (value, *xAxis);
    else if (yAxis != nullptr && identifier == yAxis->identifier.c_str())
        y = positionFromValue (value, *yAxis);
}

void XYControlView::setHold (bool shouldHold)
{
    hold = shouldHold;
    if (shouldHold)
        return;
    // Letting go of hold moves the pad to rest at once, without waiting for a mouse release.
    x = restX;
    y = restY;
    assignPosition();
}

void XYControlView::assignPosition()
{
    if (xAxis != nullptr)
        setParameterFromPosition (x, xHostParameter, *xAxis);
    if (yAxis != nullptr)
        setParameterFromPosition (y, yHostParameter, *yAxis);
}

void XYControlView::setFromMouse (const juce::MouseEvent& event)
{
    // dragging is set only in mouseDown, so drag events without a left press are ignored.
    if (! dragging)
        return;
    // Taking at least 1 keeps a zero-size view from dividing by zero.
    const auto width = (float) std::max (1, getWidth());
    const auto height = (float) std::max (1, getHeight());
    x = juce::jlimit (0.0f, 1.0f, event.position.x / width);
    // y is flipped so that the bottom edge is 0 and the top is 1; a press 25 pixels down a
    // 100-pixel pad gives 0.75.
    y = juce::jlimit (0.0f, 1.0f, 1.0f - event.position.y / height);
    assignPosition();
    repaint();
}

void XYControlView::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    if (state != nullptr && state->undoManager != nullptr)
        state->undoManager->beginNewTransaction();
    drag.start();
    dragging = true;
    setFromMouse (event);
}

void XYControlView::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        setFromMouse (event);
}

void XYControlView::mouseUp (const juce::MouseEvent& event)
{
    // Right-button releases, and releases without a left press, leave the position where it is.
    if (! event.mods.isRightButtonDown() && ! hold && dragging)
    {
        x = restX;
        y = restY;
        assignPosition();
        repaint();
    }
    dragging = false;
    drag.end();
}

void XYControlView::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    dirty = true;
}

void XYControlView::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    dirty = true;
}

juce::Point<float> XYControlView::handleCentre (float width, float height, float handleSize) const
{
    const float half = handleSize / 2.0f;
    const auto keepInside = [half, handleSize] (float value, float extent) {
        // A 10-pixel handle on a 100-pixel pad stays between 5 and 95; on a 6-pixel pad it sits at
        // 3.
        return extent < handleSize ? extent / 2.0f : juce::jlimit (half, extent - half, value);
    };
    return { keepInside (width * x, width), keepInside ((1.0f - y) * height, height) };
}

void XYControlView::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const float t = getScaledLineThickness();

    // With showOnlyWhileDragging set, only the frame is painted between drags.
    if (! showOnlyWhileDragging || dragging)
    {
        if (positionWash)
        {
            // The accent wash grows with x and the white wash with y, each up to 70% opacity; x =
            // 0.5 gives alpha round(0.35 x 255) = 89.
            g.fillAll (colour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, 0.7f * x) * 255.0f)));
            g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, 0.7f * y) * 255.0f)));
        }
        if (showHandle)
        {
            // The handle grows from 12 to 14 line thicknesses while the mouse is over the pad.
            const float size = t * (hover ? 14.0f : 12.0f);
            const auto centre = handleCentre (width, height, size);
            if (! positionWash)
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
                g.fillRect (centre.x - t / 2.0f, 0.0f, t, height);
                g.fillRect (0.0f, centre.y - t / 2.0f, width, t);
            }
            g.setColour (juce::Colours::white);
            g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (centre));
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (0.9f * size, 0.9f * size).withCentre (centre));
        }
    }

    g.setColour (juce::Colours::white);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, width, height), 0.5f * t);
}
