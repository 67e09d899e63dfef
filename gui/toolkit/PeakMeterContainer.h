#pragma once

#include "gui/toolkit/DisplayValueReader.h"
#include "gui/toolkit/UIContainer.h"
#include "gui/toolkit/UIView.h"

// Level bars of one or two values the engine publishes for display (the output peak, the LFO
// meters). The view reads the live values while painting; the container repaints it only when
// they changed.
class PeakMeterView : public UIView
{
public:
    // The bar's filled share for a published value.
    static float mappedValue (float published, bool decibelScale, bool bipolar);
    // Where bar i of n stands in a view of the given size.
    juce::Rectangle<float> barArea (int index, int count, float width, float height) const;
    // The filled part of a bar at a mapped value.
    juce::Rectangle<float> filledArea (juce::Rectangle<float> bar, float mapped) const;

    void paint (juce::Graphics&) override;

    bool stereo = false;
    bool narrow = true;
    bool bipolar = false;
    bool decibelScale = true;
    bool fillFromBottom = false;
    bool horizontal = false;
    DisplayValueReader displayValues;
    float lastValues[2] = { -1.0f, -1.0f };
    bool lastStereo = false;
};

class PeakMeterContainer : public UIContainer
{
public:
    PeakMeterContainer (ParameterUI* parameter, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void setAccentColour (juce::Colour) override;
    void refresh() override;
    void resized() override;

    // Whether the last refresh found anything new to draw.
    bool lastRefreshChanged() const noexcept { return changed; }

    PeakMeterView view;

private:
    bool changed = false;
};
