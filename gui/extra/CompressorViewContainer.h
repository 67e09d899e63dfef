#pragma once

#include "gui/extra/PublishedValues.h"
#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/UIContainer.h"
#include "gui/toolkit/UIView.h"

#include <limits>
#include <utility>

// A compressor's transfer curve and level fill, drawn from the five values the engine
// publishes for the container's display parameter (threshold, slope, knee, level, make-up).
// A diagonal drag edits two parameters: towards the top right the first, towards the bottom
// right the second, as one undo step and one host change gesture per parameter.
class CompressorWindow : public UIView
{
public:
    enum PublishedIndex
    {
        threshold,
        slope,
        knee,
        level,
        makeUp,
        publishedCount
    };

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* firstParameter = nullptr;
    juce::RangedAudioParameter* secondParameter = nullptr;
    // The values as the last refresh took them; the drawing uses only these.
    PublishedValues published;

private:
    DragGesture drag { *this };
    juce::Point<int> pressPosition;
    float firstStart = 0.0f;
    float secondStart = 1.0f;
};

class CompressorViewContainer : public UIContainer
{
public:
    CompressorViewContainer (ParameterUI* descriptor, std::string name, Parameter* first, Parameter* second);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void resized() override;
    // A right press edits the two parameters.
    void mouseDown (const juce::MouseEvent&) override;

    Parameter* const firstParameter;
    Parameter* const secondParameter;
    CompressorWindow window;

private:
    // The two parameter values the window last drew, so an idle tick repaints nothing.
    std::pair<float, float> drawnParameters { std::numeric_limits<float>::quiet_NaN(), 0.0f };
};
