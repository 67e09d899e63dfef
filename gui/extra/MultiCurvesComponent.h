#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>

// Eight sine curves in four colours and two layers travelling across the view at 60 frames a
// second; any click pauses or resumes them.
class MultiCurvesComponent : public juce::AnimatedAppComponent
{
public:
    // Milliseconds from any fixed point; tests drive the animation with their own clock.
    using Clock = std::function<double()>;

    explicit MultiCurvesComponent (Clock clock = defaultClock());

    // Takes the time since the previous frame; called once per frame before the repaint.
    void update() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // How far the curves have moved, in points, for the elapsed time.
    float shift() const noexcept;
    // The elapsed time after which the curves look the same again; the clock wraps there.
    double repeatPeriod() const noexcept;

    static juce::Colour backgroundColour (float level);

    float level = 1.0f;
    bool paused = false;
    float points = 70.0f;
    int layers = 2;
    int curves = 4;
    float curveSpread = 0.4f;
    float layerSpread = 0.6f;
    float layer1Amplitude = 1.0f;
    float otherLayerAmplitude = 0.4f;
    bool equalAmplitudes = false;
    float widthBoost = 0.5f;
    float speed = 5.0f;
    std::array<std::array<juce::Colour, 2>, 4> colours;
    // Milliseconds of animation, kept within one repeat period.
    double elapsed = 0.0;
    float centre = 0.0f;
    float xStep = 0.0f;
    float phaseStep = 0.0f;

private:
    static Clock defaultClock();

    Clock clock;
    double lastFrame;
};
