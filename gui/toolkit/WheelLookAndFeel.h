#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the pitch and modulation wheels: a translucent track with a thumb a fifth of its
// height that touches the top at 1 and the bottom at 0. The slider fills its whole component.
class WheelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 trackColour = 0x3300b8f8;
    static constexpr juce::uint32 thumbColour = 0xff00a7e1;

    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
};
