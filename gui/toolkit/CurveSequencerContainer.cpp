/*
 * Lays out a row of curve sequencer steps under one shared grid and relays changes between them.
 * The steps sit in equal columns over the grid, which takes left-button editing. A right press
 * here asks the delegate to show the control editor for one step's value or kind. Refresh runs on
 * the container's timer: it repaints steps whose parameters changed and calls stepValueChanged, so
 * the step before each one redraws its curve towards the new value. Colour and dimming go down to
 * every step, every footer and the grid.
 */
#include "gui/toolkit/CurveSequencerContainer.h"

#include <cmath>

CurveSequencerContainer::CurveSequencerContainer (Parameter* parameterToUse, std::vector<Parameter*> linked, std::string containerName)
    : UIContainer (parameterToUse, std::move (containerName))
{
    refreshOnTimer = true;
    std::vector<Parameter*> list { parameterToUse };
    list.insert (list.end(), linked.begin(), linked.end());
    // Kinds exist only when there are exactly 32 descriptors; step i's kind is then descriptor i +
    // 16, and the footer takes the bottom 12 percent. With 20 descriptors there are no kinds, and
    // the last four are ignored because count stops at 16.
    const bool withKinds = list.size() == 2 * maximumSteps;
    curveArea = withKinds ? 0.88f : 1.0f;

    const int count = juce::jmin ((int) list.size(), (int) maximumSteps);
    for (int i = 0; i < count; ++i)
    {
        auto step = std::make_unique<CurveSequencerStep> (i, list[(size_t) i], withKinds ? list[(size_t) (i + maximumSteps)] : nullptr);
        step->delegate = this;
        step->curveArea = curveArea;
        grid.steps.push_back (step.get());
        addAndMakeVisible (*step);
        steps.push_back (std::move (step));
    }
    grid.curveArea = curveArea;
    addAndMakeVisible (grid);
}

int CurveSequencerContainer::usedStepCount() const noexcept
{
    // stepCount is clamped to 1 through the number of steps: 20 with 16 steps gives 16, and 0
    // gives 1.
    return juce::jlimit (1, juce::jmax (1, (int) steps.size()), stepCount);
}

void CurveSequencerContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || delegate == nullptr || steps.empty())
        return;
    const auto onGrid = event.getEventRelativeTo (&grid).position;
    // The grid splits by its own stepCount, so the index is clamped to the last step. A press
    // below the curve area picks the kind descriptor, which is null for steps without kinds, and
    // then nothing opens.
    const int k = juce::jmin (grid.stepIndexAt (onGrid.x), (int) steps.size() - 1);
    const auto& step = *steps[(size_t) k];
    auto* descriptor = onGrid.y > curveArea * (float) grid.getHeight() ? step.kindDescriptor : step.valueDescriptor;
    if (descriptor != nullptr)
        delegate->showControlEditor ({ ControlEditorEntry (juce::String (descriptor->name), descriptor) });
}

void CurveSequencerContainer::resized()
{
    UIContainer::resized();
    const float x = getLeftMargin(), y = getTopMargin() + currentLabelHeight;
    const float width = juce::jmax (0.0f, (float) getWidth() - (getLeftMargin() + getRightMargin()));
    const float height = juce::jmax (0.0f, (float) getHeight() - currentLabelHeight - (getTopMargin() + getBottomMargin()));
    grid.setBounds ((int) x, (int) y, (int) width, (int) height);

    const int count = usedStepCount();
    const float stepWidth = (float) grid.getWidth() / (float) count;
    for (size_t k = 0; k < steps.size(); ++k)
    {
        // Left edges are floored and widths ceiled, so neighbours meet without gaps: a 100-pixel
        // grid with 3 steps puts step 1 at 33 with width 34. Steps past usedStepCount are kept but
        // hidden.
        steps[k]->setBounds ((int) (std::floor (stepWidth * (float) k) + (float) grid.getX()), grid.getY(),
                             (int) std::ceil (stepWidth), grid.getHeight());
        steps[k]->setVisible ((int) k < count);
    }
}

void CurveSequencerContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    grid.state = &state;
    for (auto& step : steps)
        step->attach (state);
}

void CurveSequencerContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    for (auto& step : steps)
    {
        step->colour = step->footer.colour = colour;
        step->footer.repaint();
    }
    recolourGroups();
}

int CurveSequencerContainer::colourGroupLength() const noexcept
{
    // Whole steps, else quarters, else sixteenths of a grouping; the whole row when none fits.
    for (float unitsPerStep : { 1.0f, 4.0f, 16.0f })
    {
        // The first scale that yields at least one whole step wins. A grouping of 0.5 floors to 0
        // as steps but gives 2 as quarters, so pairs alternate. A grouping of 0 falls through to
        // the whole row.
        const float units = std::floor (juce::jlimit (0.0f, (float) maximumSteps, stepGrouping * unitsPerStep));
        if (units >= 1.0f)
            return (int) units;
    }
    return maximumSteps;
}

void CurveSequencerContainer::recolourGroups()
{
    const int length = colourGroupLength();
    for (size_t k = 0; k < steps.size(); ++k)
    {
        const auto colour = ((int) k / length) % 2 == 0 ? accentColour : accentColour.darker (0.3f);
        steps[k]->colour = steps[k]->footer.colour = colour;
        steps[k]->repaint();
        steps[k]->footer.repaint();
    }
}

void CurveSequencerContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    for (auto& step : steps)
    {
        step->dimmed = step->footer.dimmed = shouldBeDimmed;
        step->repaint();
        step->footer.repaint();
    }
    grid.dimmed = shouldBeDimmed;
    grid.repaint();
}

void CurveSequencerContainer::refresh()
{
    for (auto& step : steps)
    {
        // exchange clears the flag in the same operation that reads it, so a change flagged after
        // the read is seen on the next tick. A step that just changed skips its highlight advance
        // for this tick.
        if (step->dirty.exchange (false))
        {
            step->repaint();
            step->footer.repaint();
            if (step->delegate != nullptr)
                step->delegate->stepValueChanged (step->index, step->value.load());
        }
        else if (! step->dimmed && step->highlightActive)
        {
            step->advanceHighlight();
            step->repaint();
        }
    }
}

void CurveSequencerContainer::stepValueChanged (int stepIndex, float value)
{
    if (stepIndex < 0 || stepIndex >= (int) steps.size())
        return;
    // Step 0's previous step wraps to the last step in use, not the last step built. A following
    // step of kind 3 starts at the top, so the previous curve ends at 1 to meet it.
    const int previous = stepIndex == 0 ? usedStepCount() - 1 : stepIndex - 1;
    auto& step = *steps[(size_t) previous];
    step.endValue = steps[(size_t) stepIndex]->curveKind.load() == 3 ? 1.0f : value;
    step.repaint();
}
