/*
 * Keeps the table's frames and three cached paths and rebuilds them lazily. setTable, setThreeD
 * and requestRedraw only raise flags. refresh turns those flags and changes in the published
 * values into cleared paths and a repaint. paint rebuilds whichever path is empty. A left press or
 * drag writes the position and the offset within one host action and one gesture per press.
 */
#include "gui/extra/TableWindow.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <cmath>

TableWindow::TableWindow (int maximumFramesShownToUse, bool drawsGridToUse)
    : maximumFramesShown (maximumFramesShownToUse), drawsGrid (drawsGridToUse)
{
}

void TableWindow::setTable (std::vector<float> newSamples)
{
    // Cuts the table to whole frames: 1000 samples keep 800 (two frames), and fewer than 400 leave
    // the table empty.
    newSamples.resize (newSamples.size() - newSamples.size() % (size_t) TableFrames::pointsPerFrame);
    samples = std::move (newSamples);
    tableChanged = true;
}

void TableWindow::setThreeD (bool shouldBeThreeD)
{
    threeD = shouldBeThreeD;
    tableChanged = true;
}

void TableWindow::bind (juce::AudioProcessorValueTreeState& stateToUse, Parameter* positionToUse, Parameter* offsetToUse)
{
    state = &stateToUse;
    positionDescriptor = positionToUse;
    // The descriptor turns the published position into a share for drawing; the host parameters
    // found in the state take the mouse's writes. The published-value readers bind to the same
    // parameters.
    positionParameter = HostParameterAccess::find (state, positionToUse);
    offsetParameter = HostParameterAccess::find (state, offsetToUse);
    position.bind (stateToUse, positionToUse);
    offset.bind (stateToUse, offsetToUse);
}

float TableWindow::getTablePosition() const noexcept
{
    if (positionDescriptor == nullptr)
        return 0.0f;
    // position[0] is the position's last published value.
    const float share = positionDescriptor->toNormalisedValue (position[0]);
    return std::isfinite (share) ? std::clamp (share, 0.0f, 1.0f) : 0.0f;
}

void TableWindow::clearCurves()
{
    framesPath.clear();
    currentPath.clear();
}

bool TableWindow::refresh()
{
    bool changed = false;
    // std::exchange reads and clears the flag in one step, so each change is handled once.
    if (std::exchange (tableChanged, false))
    {
        clearCurves();
        // An empty table counts as one frame, so framesShown stays at least 1. Example: 2400
        // samples make 6 frames, of which a waveshaper window shows 5.
        frames = std::max (1, (int) (samples.size() / (size_t) TableFrames::pointsPerFrame));
        framesShown = std::min (frames, maximumFramesShown);
        changed = true;
    }
    if (position.pull())
    {
        // A position change moves only the current curve; the stack's positions do not depend on
        // it.
        currentPath.clear();
        changed = true;
    }
    if (offset.pull())
    {
        clearCurves();
        changed = true;
    }
    if (std::exchange (redrawRequested, false))
    {
        clearCurves();
        changed = true;
    }
    if (changed)
        repaint();
    return changed;
}

TableFrames::Layout TableWindow::layout() const noexcept
{
    return { (float) getWidth(), (float) getHeight(), framesShown, threeD };
}

void TableWindow::paint (juce::Graphics& g)
{
    const float t = getScaledLineThickness();
    const auto width = (float) getWidth(), height = (float) getHeight();
    if (threeD)
    {
        // Paths are built in paint because they depend on the window's size; each is reused until
        // a refresh or resize clears it.
        if (framesPath.isEmpty())
            for (float stackPosition : TableFrames::stackPositions (framesShown))
                TableFrames::addCurve (framesPath, samples, stackPosition, layout());
        g.setColour (colour);
        g.strokePath (framesPath, juce::PathStrokeType (t));
    }
    else if (drawsGrid)
    {
        if (gridPath.isEmpty())
        {
            // Grid lines at the halves and quarters of each side.
            for (float x : { width / 2.0f, width / 4.0f, 3.0f * width / 4.0f })
            {
                gridPath.startNewSubPath (x, 0.0f);
                gridPath.lineTo (x, height);
            }
            for (float y : { height / 2.0f, height / 4.0f, 3.0f * height / 4.0f })
            {
                gridPath.startNewSubPath (0.0f, y);
                gridPath.lineTo (width, y);
            }
        }
        g.setColour (juce::Colour (0xff808080));
        g.strokePath (gridPath, juce::PathStrokeType (0.5f * t));
    }
    // The current curve is drawn over the stack or grid, in white and thicker.
    if (currentPath.isEmpty())
        TableFrames::addCurve (currentPath, samples, getTablePosition(), layout());
    g.setColour (juce::Colours::white);
    g.strokePath (currentPath, juce::PathStrokeType (1.5f * t));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, width, height), 0.5f * t);
}

void TableWindow::resized()
{
    // A size change invalidates every path, including the grid, which refresh never clears.
    gridPath.clear();
    clearCurves();
}

void TableWindow::setFromMouse (juce::Point<int> mouse)
{
    // An empty window would divide by zero below.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    if (positionParameter != nullptr)
        HostParameterAccess::assignWithinAction (positionParameter,
                                                 HostParameterAccess::valueAtProportion (*positionParameter, 1.0f - (float) mouse.y / (float) getHeight()), drag);
    HostParameterAccess::assignWithinAction (offsetParameter, (float) mouse.x * 200.0f / (float) getWidth() - 100.0f, drag);
}

void TableWindow::mouseDown (const juce::MouseEvent& event)
{
    // Right presses are left to the container's value entry.
    if (event.mods.isRightButtonDown())
        return;
    // The action begins before the gesture, so every write of this press is one undo step.
    HostParameterAccess::beginAction (state);
    drag.start();
    setFromMouse (event.getPosition());
}

void TableWindow::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        setFromMouse (event.getPosition());
}

void TableWindow::mouseUp (const juce::MouseEvent&)
{
    drag.end();
}
