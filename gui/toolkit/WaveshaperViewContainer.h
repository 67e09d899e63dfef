#pragma once

#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/UIContainer.h"
#include "gui/toolkit/UIView.h"

#include "engine/blocks/Waveshaper.h"

#include <vector>

// The drive stage's transfer curve on an axis grid, with a line at the input offset. Dragging
// vertically changes the offset parameter, horizontally the depth parameter, one undo step and
// one host change gesture per parameter per drag. The curve comes from the engine's own waveshaper, so it is what the engine plays.
class WaveshaperWindow : public UIView
{
public:
    WaveshaperWindow();

    // The drawn outputs for the given inputs at the current settings.
    std::vector<float> curveValues (const std::vector<float>& inputs);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::AudioProcessorValueTreeState* state = nullptr;
    Parameter* firstDescriptor = nullptr;
    Parameter* secondDescriptor = nullptr;
    juce::RangedAudioParameter* firstParameter = nullptr;
    juce::RangedAudioParameter* secondParameter = nullptr;
    int algorithm = 0;
    float offset = 0.0f;
    float strength = 1.0f;
    float depth = 0.0f;
    float period = 0.0f;
    float zoom = 1.6f;

private:
    float xOf (float input) const;
    float yOf (float output) const;
    bool canDrag() const;

    Waveshaper shaper;
    DragGesture drag { *this };
    juce::Path gridPath;
    juce::Point<float> pressPosition;
    float firstStartValue = 0.0f;
    float secondStartValue = 0.0f;
};

class WaveshaperViewContainer : public UIContainer
{
public:
    // Without drag parameters the window only draws.
    WaveshaperViewContainer (ParameterBase* parameter, std::string name, Parameter* offset = nullptr, Parameter* depth = nullptr);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void resized() override;

    WaveshaperWindow window;
};
