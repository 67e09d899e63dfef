/*
 * Hosts one MultiCurvesComponent inside the margins and reads no parameter. The timer's refresh
 * repaints only after repaintRequested is set and then clears it; the curves animate on their own
 * timer.
 */
#include "gui/extra/MultiOscilloscopeContainer.h"

MultiOscilloscopeContainer::MultiOscilloscopeContainer (ParameterUI* descriptor, std::string containerName, std::unique_ptr<MultiCurvesComponent> component)
    : UIContainer (descriptor, std::move (containerName)), curves (std::move (component))
{
    // Nothing is pending until someone sets the request.
    repaintRequested = false;
    refreshOnTimer = true;
    addAndMakeVisible (*curves);
}

void MultiOscilloscopeContainer::refresh()
{
    if (! repaintRequested)
        return;
    repaint();
    // Cleared after the repaint, so one request gives exactly one repaint.
    repaintRequested = false;
}

void MultiOscilloscopeContainer::resized()
{
    // The label is not laid out, so it stays hidden.
    const float left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    // The margins are subtracted from the size and truncated to whole pixels; width 300 with
    // margins of 10 each gives 280.
    curves->setBounds (static_cast<int> (left), static_cast<int> (top),
                       static_cast<int> (static_cast<float> (getWidth()) - (left + right)),
                       static_cast<int> (static_cast<float> (getHeight()) - (top + bottom)));
}
