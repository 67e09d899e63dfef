#pragma once

#include "gui/extra/MultibandDescriptors.h"
#include "gui/extra/ParameterSlots.h"
#include "gui/extra/PublishedValues.h"
#include "gui/extra/ThresholdView.h"
#include "gui/toolkit/UIContainer.h"

#include <memory>

// One band's level scale from -60 dB (bottom) to 0 dB (top): the regions above the upper
// and below the lower threshold tinted, both thresholds as lines to drag, and a level meter
// with a marker up the middle. A press near or beyond a line drags that threshold; a press
// between them drags both.
class MultibandCompressorBandView : public ThresholdView
{
public:
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    static float levelToProportion (float decibels) noexcept { return ThresholdDrag::proportionOf (decibels); }

    static constexpr juce::uint32 meterColour = 0xff54bd61;
    static constexpr juce::uint32 markerColour = 0xffffa600;
    const juce::Colour upperTint = juce::Colour (0xff00b8f8).darker (0.4f);
    const juce::Colour lowerTint = juce::Colour (0xff00b8f8).brighter (0.4f);

    // The band's published levels as the last refresh took them (dB).
    float markerLevel = 0.0f;
    float barLevel = 0.0f;
    bool upperHovered = false;
    bool lowerHovered = false;

protected:
    ThresholdDrag::Target targetAt (float level) const override;
};

class MultibandCompressorBandContainer : public UIContainer
{
public:
    MultibandCompressorBandContainer (const MultibandBandDescriptors&, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void resized() override;
    // A right press edits the two thresholds.
    void mouseDown (const juce::MouseEvent&) override;

    // The published values the band reads its pair from (2 x band index, + 1); may be null.
    const PublishedValues* levels = nullptr;
    int firstLevelIndex = 0;

    const MultibandBandDescriptors descriptors;
    MultibandCompressorBandView view;

private:
    ParameterSlots thresholds;
};

// Three bands side by side, "LOW", "MID" and "HIGH", sharing the values the engine publishes
// for the container's display parameter, two per band (marker level, then meter level).
class MultibandCompressorContainer : public UIContainer
{
public:
    static constexpr int bandCount = 3;

    MultibandCompressorContainer (ParameterUI* descriptor, std::vector<Parameter*> extras, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    std::vector<std::unique_ptr<MultibandCompressorBandContainer>> bands;

private:
    PublishedValues levels;
};
