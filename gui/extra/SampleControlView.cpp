/*
 * Lays out and paints the three sample cursors and the loop and zoom overlays above the waveform,
 * and relays cursor gestures to the delegate. A cursor reports its new position through
 * cursorMoved, which forwards it by index to cursor1Moved, cursor2Moved or cursor3Moved and then
 * reruns resized so the cursor is placed at that position.
 */
#include "gui/extra/SampleControlView.h"

#include "gui/toolkit/UIScale.h"

SampleControlView::SampleControlView (SampleControlViewDelegate* target)
    : cursorTarget (target)
{
    setInterceptsMouseClicks (false, true);
    cursors.push_back (std::make_unique<SampleCursor> (0, SampleCursor::lineOnLeft, juce::Colour (0xffff6759), this));
    cursors.push_back (std::make_unique<SampleCursor> (1, SampleCursor::lineOnRight, juce::Colour (0xffffcc00), this));
    cursors.push_back (std::make_unique<SampleCursor> (2, SampleCursor::lineOnLeft, juce::Colour (0xffffa600), this));
    // Cursor 1 ends up on top.
    for (auto it = cursors.rbegin(); it != cursors.rend(); ++it)
        addAndMakeVisible (**it);
}

void SampleControlView::resized()
{
    const float w = getScaledLineThickness() * cursorWidth;
    const float width = static_cast<float> (getWidth());
    // Both kinds truncate the line's own position, so a right-edge line sits as exactly on
    // its position as a left-edge one.
    const int cursorPixels = static_cast<int> (w);
    for (auto& each : cursors)
    {
        const int line = static_cast<int> (width * each->position);
        // A left-line cursor starts at its line and a right-line one ends there: at width 400,
        // position 0.5 and 7 cursor pixels, the left kind spans 200 to 207 and the right kind 193
        // to 200.
        each->setBounds (each->kind == SampleCursor::lineOnRight ? line - cursorPixels : line, 0, cursorPixels, getHeight());
    }
}

void SampleControlView::paint (juce::Graphics& g)
{
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    if (loopShown)
    {
        const float a = cursors[2]->position;
        const float b = cursors[1]->position;
        // The top edge is inset by s at both ends, so slope 0 draws a rectangle and slope 1 brings
        // the top corners together halfway between a and b.
        const float s = (b - a) * width * 0.5f * slope;
        juce::Path region;
        region.startNewSubPath (width * a, height);
        region.lineTo (width * b, height);
        region.lineTo (width * b - s, 0.0f);
        region.lineTo (width * a + s, 0.0f);
        region.closeSubPath();
        g.setColour (juce::Colour (0xff00b8f8).withAlpha (static_cast<juce::uint8> (0x33)));
        g.fillPath (region);
    }
    if (zoomMarkerShown)
    {
        const float x = width * zoomMarkerPosition;
        g.setColour (juce::Colour (0xffffa600));
        g.drawLine (x, 0.0f, x, height, getScaledLineThickness());
    }
}

// Grab and release become gesture start and end whatever the index, and are dropped when there is
// no delegate.
void SampleControlView::cursorGrabbed (int)
{
    if (cursorTarget != nullptr)
        cursorTarget->cursorGestureStarted();
}

void SampleControlView::cursorReleased (int)
{
    if (cursorTarget != nullptr)
        cursorTarget->cursorGestureEnded();
}

void SampleControlView::cursorMoved (int index, float position)
{
    if (cursorTarget != nullptr)
    {
        // Indices 0 to 2 pick the first to third callback; any other index only relays out and
        // repaints.
        switch (index)
        {
            case 0: cursorTarget->cursor1Moved (position); break;
            case 1: cursorTarget->cursor2Moved (position); break;
            case 2: cursorTarget->cursor3Moved (position); break;
            default: break;
        }
    }
    resized();
    repaint();
}
