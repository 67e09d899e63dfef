#pragma once

#include "gui/toolkit/CommonLookAndFeel.h"

#include <string>
#include <vector>

// Sliders and knobs: a value bar or a ring with a pointer in the accent colour, the engine's
// modulated value as a thin darker bar or arc, and the value text or, on special knobs, a
// drawn shape. The three paths are caches for one value and one drawing area; an owner that
// changes the modulation fields clears them itself (clearPaths).
class SliderLookAndFeel : public CommonLookAndFeel
{
public:
    juce::String fixedText;
    std::vector<std::string> valueTexts;
    bool usesNamedShape = false;
    bool fromCentre = false;
    std::string shapeName;
    float cachedValue = 0.0f;
    bool modulationActive = false;
    float modulationValue = 0.0f;
    juce::Rectangle<int> cachedBounds;
    juce::Path valuePath;
    juce::Path shapePath;
    juce::Path modulationPath;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion,
                           float startAngle, float endAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // The fixed text, else the value's entry in valueTexts, else the parameter's text, else "".
    std::string getValueText (const juce::Slider&) const;
    void clearPaths();

    void drawNamedShape (juce::Graphics&, int x, int y, int width, int height, const juce::Slider&);
    void drawWaveformShape (int width, int height, const juce::Slider&, const std::vector<int>& shapes, bool hasDuty);

private:
    void checkCache (const juce::Slider&, int x, int y, int width, int height);
};
