#pragma once

#include "gui/extra/PublishedValues.h"
#include "gui/extra/ThresholdView.h"
#include "gui/toolkit/UIContainer.h"

// The transfer curve of a compressor above an upper threshold and an expander below a lower
// one, with the level the engine publishes as a fill. Any press drags both thresholds up or
// down together; the upper one never ends below the lower one.
class DoubleCompressorWindow : public ThresholdView
{
public:
    void paint (juce::Graphics&) override;

    static constexpr float upperSlope = 0.5f;
    static constexpr float lowerSlope = 2.0f;
    static constexpr float knee = 4.0f;

    // The thresholds and level as the last refresh took them; the drawing uses only these.
    ThresholdDrag::Thresholds shown;
    float shownLevel = 0.0f;

protected:
    ThresholdDrag::Target targetAt (float) const override { return ThresholdDrag::Target::both; }
};

class DoubleCompressorViewContainer : public UIContainer
{
public:
    DoubleCompressorViewContainer (ParameterUI* descriptor, std::string name, Parameter* upperThreshold, Parameter* lowerThreshold);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void resized() override;
    // A right press edits both thresholds.
    void mouseDown (const juce::MouseEvent&) override;

    Parameter* const upperThresholdParameter;
    Parameter* const lowerThresholdParameter;
    DoubleCompressorWindow window;

private:
    PublishedValues level;
};
