/*
 * Draws and edits one parameter per step bar and arranges the bars in a row. Each bar fills from
 * the bottom by its parameter's proportion. A vertical left drag sets the value from the pointer's
 * height, and a plain click toggles the value between the range's minimum and maximum.
 * startHighlight begins a white flash that each refresh fades by one frame. The container makes a
 * bar for its own parameter followed by every step parameter, attaches them, forwards refresh, and
 * lays out the first shownSteps bars.
 */
#include "gui/extra/StepSequencerContainer.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/Rounding.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <cmath>

StepSequencerStep::StepSequencerStep (Parameter* parameterToUse)
    : ParameterListenerContainer (parameterToUse, parameterToUse != nullptr ? parameterToUse->name : std::string())
{
    labelShown = false;
    currentLabelHeight = 0.0f;
    label.setVisible (false);
}

float StepSequencerStep::shownProportion() const
{
    if (hostParameter == nullptr)
        return 0.0f;
    // Turns the plain value into its 0..1 share of the range.
    return HostParameterAccess::proportionOf (*hostParameter, HostParameterAccess::plainValue (hostParameter));
}

void StepSequencerStep::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const float v = shownProportion();
    g.setColour (colour.withAlpha ((juce::uint8) 0x66));
    g.fillRect (juce::Rectangle<float> (0.0f, (1.0f - v) * height, width, v * height));
    g.setColour (colour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, width, height), getScaledLineThickness());

    // For example, a highlight of 0.4 gives 102, and anything at or beyond 0 or 1 is clamped
    // first.
    const int alpha = highlightAlpha <= 0.0f ? 0 : highlightAlpha >= 1.0f ? 255
                                                                          : roundHalfAwayFromZero (highlightAlpha * 255.0f);
    if (alpha > 0)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) alpha));
}

void StepSequencerStep::mouseDown (const juce::MouseEvent& event)
{
    UIContainer::mouseDown (event);
    if (event.mods.isRightButtonDown())
        return;
    HostParameterAccess::beginAction (state);
    drag.start();
    dragged = false;
    // This is read at the press so that a click knows which way to toggle.
    wasAboveMinimum = hostParameter != nullptr
                      && HostParameterAccess::plainValue (hostParameter) > hostParameter->getNormalisableRange().start;
}

void StepSequencerStep::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || hostParameter == nullptr || getHeight() <= 0)
        return;
    const auto height = (float) getHeight();
    // The distance is a share of the height; for example, 4 pixels in a 100-pixel bar is 0.04, and
    // nothing is written until it passes clickThreshold.
    const float distance = (float) std::abs (roundHalfAwayFromZero (event.getDistanceFromDragStartY())) / height;
    if (distance <= clickThreshold)
        return;
    dragged = true;
    // The pointer at the top writes the maximum and at the bottom the minimum.
    const float proportion = 1.0f - (float) event.position.y / height;
    HostParameterAccess::assignWithinAction (hostParameter, HostParameterAccess::valueAtProportion (*hostParameter, proportion), drag);
    repaint();
}

void StepSequencerStep::mouseUp (const juce::MouseEvent& event)
{
    // The guard ends the drag on every return path, including right clicks and finished drags.
    const juce::ScopeGuard endDrag { [this] { drag.end(); } };
    if (event.mods.isRightButtonDown() || dragged || hostParameter == nullptr)
        return;
    // A click on a step above its minimum sets it to the minimum; any other click sets it to the
    // maximum.
    const float proportion = wasAboveMinimum ? 0.0f : 1.0f;
    HostParameterAccess::assignWithinAction (hostParameter, HostParameterAccess::valueAtProportion (*hostParameter, proportion), drag);
    repaint();
}

void StepSequencerStep::startHighlight()
{
    highlightActive = true;
    highlightFrame = 0;
}

void StepSequencerStep::advanceHighlight()
{
    // A frame count of zero or less ends the highlight at once and avoids dividing by zero.
    if (highlightFrames <= 0.0f)
    {
        highlightAlpha = 0.0f;
        highlightActive = false;
        highlightFrame = 0;
        repaint();
        return;
    }
    const float framesLeft = highlightFrames - (float) highlightFrame;
    // For example, with 10 frames the alpha is 0.8 at frame 0, 0.4 at frame 5 and 0 at frame 10;
    // at frame 11 framesLeft is negative and the highlight ends.
    highlightAlpha = juce::jlimit (0.0f, 0.8f, framesLeft * 0.8f / highlightFrames);
    if (framesLeft < 0.0f)
    {
        highlightAlpha = 0.0f;
        highlightActive = false;
        highlightFrame = 0;
    }
    else
    {
        ++highlightFrame;
    }
    repaint();
}

void StepSequencerStep::refresh()
{
    // exchange clears the flag, so several updates between ticks cause one repaint.
    if (pendingUpdate.exchange (false))
        repaint();
    if (highlightActive)
        advanceHighlight();
}

StepSequencerContainer::StepSequencerContainer (Parameter* parameterToUse, std::vector<Parameter*> stepParameters,
                                                std::string containerName)
    : UIContainer (parameterToUse, std::move (containerName))
{
    refreshOnTimer = true;
    // The container's own parameter becomes step 0.
    stepParameters.insert (stepParameters.begin(), parameterToUse);
    for (auto* stepParameter : stepParameters)
    {
        auto step = std::make_unique<StepSequencerStep> (stepParameter);
        addAndMakeVisible (*step);
        steps.push_back (std::move (step));
    }
}

void StepSequencerContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    for (auto& step : steps)
    {
        step->attach (state);
        // The delegate is copied only here, so it must be set before attach.
        step->delegate = delegate;
    }
}

void StepSequencerContainer::refresh()
{
    for (auto& step : steps)
        step->refresh();
}

void StepSequencerContainer::resized()
{
    UIContainer::resized();
    const auto area = getContentArea();
    // All steps are hidden first, so any step beyond the shown count stays hidden.
    for (auto& step : steps)
        step->setVisible (false);

    // A shorter list shares the whole width among its steps.
    const int shown = std::min ((int) steps.size(), shownSteps);
    if (shown == 0)
        return;
    // For example, a 400-pixel area with 8 shown steps gives each step 50 pixels.
    const float stepWidth = (float) area.getWidth() / (float) shown;
    for (int i = 0; i < shown; ++i)
    {
        auto& step = *steps[(size_t) i];
        step.setBounds ((int) ((float) area.getX() + (float) i * stepWidth), area.getY(), (int) stepWidth, area.getHeight());
        step.setVisible (true);
    }
}
