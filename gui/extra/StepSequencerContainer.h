#pragma once

#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/ParameterListenerContainer.h"

#include <memory>
#include <vector>

// One step of a step sequencer: a bar filled to its parameter's share of the range. Dragging
// sets the value from the pointer's height; a click without a drag flips the step between its
// range's minimum and maximum. Each press is one undo step and one host change gesture.
class StepSequencerStep : public ParameterListenerContainer
{
public:
    // A press and release closer than this share of the step's height is a click.
    static constexpr float clickThreshold = 0.005f;

    explicit StepSequencerStep (Parameter* parameter);

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Shows the step lit, fading out over the following refreshes.
    void startHighlight();
    // The bar's filled share: the parameter's value within its range, 0 without a parameter.
    float shownProportion() const;

    juce::Colour colour { 0xff00b8f8 };
    bool dragged = false;
    bool wasAboveMinimum = false;
    bool highlightActive = false;
    int highlightFrame = 0;
    float highlightAlpha = 0.0f;
    float highlightFrames = 10.0f;

protected:
    // Any thread: only asks the next refresh for a repaint.
    void onValueArrived (float) override { pendingUpdate = true; }

private:
    void advanceHighlight();

    DragGesture drag { *this };
};

// A row of step bars, one per parameter, sixteen at the most; further steps stay hidden. The
// container itself ignores presses; its steps take them, and a right press on a step asks for
// value entry of that step's parameter.
class StepSequencerContainer : public UIContainer
{
public:
    static constexpr int shownSteps = 16;

    StepSequencerContainer (Parameter* parameter, std::vector<Parameter*> stepParameters, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {}

    // The parameter's step first, then one per step parameter.
    std::vector<std::unique_ptr<StepSequencerStep>> steps;
};
