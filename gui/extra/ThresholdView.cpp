/*
 * Connects ThresholdDrag to two host parameters. A press picks a target and starts one action and
 * one gesture. Each drag re-reads the parameters and writes the recomputed values, and the release
 * ends the drag and the gesture.
 */
#include "gui/extra/ThresholdView.h"

#include "gui/extra/HostParameterAccess.h"

ThresholdDrag::Thresholds ThresholdView::currentThresholds() const
{
    return { HostParameterAccess::plainValue (upperParameter, 0.0f), HostParameterAccess::plainValue (lowerParameter, -ThresholdDrag::range) };
}

void ThresholdView::mouseDown (const juce::MouseEvent& event)
{
    using Target = ThresholdDrag::Target;
    if (event.mods.isRightButtonDown())
        return;
    const auto height = (float) getHeight();
    const auto current = currentThresholds();
    // Without either parameter there is nothing to move, so no action begins.
    if (upperParameter == nullptr && lowerParameter == nullptr)
        return;
    auto target = targetAt (ThresholdDrag::levelAt (event.position.y, height));
    // With one parameter missing, the press moves the other whatever the subclass chose.
    if (upperParameter == nullptr)
        target = Target::lower;
    else if (lowerParameter == nullptr)
        target = Target::upper;

    HostParameterAccess::beginAction (state);
    gesture.start();
    drag.begin (target, ThresholdDrag::proportionAt (event.position.y, height), current);
}

void ThresholdView::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || ! drag.isDragging())
        return;
    // The current values are re-read on every drag, so a threshold the drag does not move keeps
    // its host value unless it is carried along.
    const auto values = drag.valuesAt (ThresholdDrag::proportionAt (event.position.y, (float) getHeight()), currentThresholds());
    HostParameterAccess::assignWithinAction (upperParameter, values.upper, gesture);
    HostParameterAccess::assignWithinAction (lowerParameter, values.lower, gesture);
}

void ThresholdView::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        drag.end();
    // The gesture ends on any release, right button or not.
    gesture.end();
}
