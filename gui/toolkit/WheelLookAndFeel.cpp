/*
 * Draws the wheels' slider as a full-size track with a thumb whose position comes from the slider
 * value, not from the slider positions the caller passes in.
 */
#include "gui/toolkit/WheelLookAndFeel.h"

juce::Slider::SliderLayout WheelLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

void WheelLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height,
                                         float, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto value = (float) slider.getValue();

    g.setColour (juce::Colour (trackColour));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.0f);

    g.setColour (juce::Colour (thumbColour));
    // The thumb's top travels over h minus its own 0.2h height: 0 at value 1 and 0.8h at value 0,
    // so the thumb stays inside the track.
    g.fillRoundedRectangle (0.0f, (1.0f - value) * (h - 0.2f * h), w, 0.2f * h, 2.0f);
}
