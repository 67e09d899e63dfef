#pragma once

#include "gui/toolkit/CurveSequencerGrid.h"
#include "gui/toolkit/CurveSequencerStep.h"
#include "gui/toolkit/UIContainer.h"

#include <memory>
#include <vector>

// A step sequencer's steps side by side under the grid that edits them. The parameters are
// the step values, optionally followed by as many curve kinds (then a footer under each step
// shows its kind). Up to 16 steps; fewer descriptors make fewer steps.
class CurveSequencerContainer : public UIContainer, public CurveSequencerStepDelegate
{
public:
    static constexpr int maximumSteps = 16;

    CurveSequencerContainer (Parameter* parameter, std::vector<Parameter*> linked, std::string name);

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState&) override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void refresh() override;

    // The previous step's curve now ends at this value (at the top before a falling step).
    void stepValueChanged (int stepIndex, float value) override;

    // The steps shown: stepCount within the steps there are.
    int usedStepCount() const noexcept;
    // How many steps share a colour before it alternates.
    int colourGroupLength() const noexcept;

    float curveArea = 1.0f;
    int stepCount = maximumSteps;
    float stepGrouping = 1.0f;
    float randomness = 1.0f;
    // Declared before the steps: destroyed after them, as it lists them.
    CurveSequencerGrid grid;
    std::vector<std::unique_ptr<CurveSequencerStep>> steps;

private:
    void recolourGroups();
};
