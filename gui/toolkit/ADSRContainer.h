#pragma once

#include "gui/toolkit/SliderContainer.h"

#include <array>
#include <memory>
#include <vector>

// The drawn shape of an envelope over its first four sliders. It follows the sliders'
// positions, not the engine, and lets every press through to the sliders below.
class ADSRShape : public juce::Component
{
public:
    ADSRShape();

    // The shape's outline for a size and the attack, decay, sustain and release positions.
    static juce::Path createPath (float width, float height, const std::array<float, 4>& positions);

    void paint (juce::Graphics&) override;

    std::array<float, 4> positions {};
};

// One envelope as a row of vertical sliders (attack, decay, sustain, release and any further
// parameters) with the shape laid over the first four.
class ADSRContainer : public UIContainer
{
public:
    ADSRContainer (Parameter* attack, std::vector<Parameter*> linked, std::string name);
    ~ADSRContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;
    void setAccentColour (juce::Colour) override;
    void refresh() override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // The parameter whose column lies under x, or null past the right edge.
    Parameter* parameterAt (float x) const;
    void updateShape();

    std::vector<Parameter*> parameters;
    std::vector<std::unique_ptr<SliderContainer>> sliders;
    ADSRShape shape;
};
