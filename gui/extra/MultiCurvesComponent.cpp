/*
 * Animates sine curves by adding the whole milliseconds of an injected clock to elapsed each
 * frame, wrapped to one repeat period. paint draws layers and curves back to front, each with a
 * phase offset set by curve and layer spreads and moved by the elapsed time. xStep and phaseStep
 * are zero until resized runs. Clicks toggle pause; paused frames still move lastFrame forward, so
 * resuming does not jump.
 */
#include "gui/extra/MultiCurvesComponent.h"

#include "gui/toolkit/UIScale.h"

#include <cmath>

MultiCurvesComponent::Clock MultiCurvesComponent::defaultClock()
{
    // Milliseconds from JUCE's high-resolution counter.
    return [] { return juce::Time::getMillisecondCounterHiRes(); };
}

MultiCurvesComponent::MultiCurvesComponent (Clock clockToUse)
    : clock (std::move (clockToUse)), lastFrame (clock())
{
    const juce::uint32 plain[] = { 0xff00b8f8, 0xff54bd61, 0xffffa600, 0xffff6759 };
    // Each of the four colours is paired with a shade 40% darker, used for layer 1.
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = { juce::Colour (plain[i]), juce::Colour (plain[i]).darker (0.4f) };
    // The panel behind shows through.
    setOpaque (false);
    setFramesPerSecond (60);
}

juce::Colour MultiCurvesComponent::backgroundColour (float level)
{
    const auto dark = juce::Colour (0xff00b8f8).darker (0.4f);
    // level 1 gives f = 1 / 3.9 ≈ 0.256, lifting each channel most of the way towards white; level
    // 30 gives f = 1 and leaves the colour as it is. Alpha 0x0d keeps the wash faint.
    const float f = 1.0f / ((30.0f - level) / 10.0f + 1.0f);
    const auto lift = [f] (juce::uint8 c) { return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (c)) * f); };
    return juce::Colour (lift (dark.getRed()), lift (dark.getGreen()), lift (dark.getBlue()), static_cast<juce::uint8> (0x0d));
}

double MultiCurvesComponent::repeatPeriod() const noexcept
{
    // The curves repeat when the shift has grown by one wave, points / 2 of them.
    const double shiftPerMillisecond = std::sqrt (static_cast<double> (speed)) / 30.0 * 0.4;
    // phaseStep is 4π / points, so a shift of points / 2 turns the phase by 2π. With speed 5 and
    // 70 points: 35 / 0.0298 ≈ 1174 ms.
    return static_cast<double> (points) * 0.5 / shiftPerMillisecond;
}

float MultiCurvesComponent::shift() const noexcept
{
    // The same rate as repeatPeriod, so shift grows by exactly points / 2 over one period.
    return static_cast<float> (std::sqrt (static_cast<double> (speed)) / 30.0 * elapsed * 0.4);
}

void MultiCurvesComponent::update()
{
    const double now = clock();
    // Only whole milliseconds are taken; the fraction stays in the gap between now and lastFrame
    // and counts on the next frame.
    const double since = std::floor (now - lastFrame);
    lastFrame += since;
    // Time is consumed even while paused, and a zero, negative or NaN gap adds nothing.
    if (paused || ! (since > 0.0))
        return;
    elapsed += since;
    // Wrapped, so the animation runs on after days as smoothly as in its first second.
    const double period = repeatPeriod();
    if (std::isfinite (period) && period > 0.0)
        elapsed = std::fmod (elapsed, period);
}

void MultiCurvesComponent::mouseDown (const juce::MouseEvent&)
{
    paused = ! paused;
}

void MultiCurvesComponent::resized()
{
    // Integer halving puts the centre line on a whole pixel.
    centre = static_cast<float> (getHeight() / 2);
    xStep = static_cast<float> (getWidth()) / points;
    // Two full waves span the width.
    phaseStep = juce::MathConstants<float>::pi * 2.0f * 2.0f / points;
}

void MultiCurvesComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour (level));
    const float pi = juce::MathConstants<float>::pi;
    const float moved = shift();
    const int segments = static_cast<int> (points);
    const float width = static_cast<float> (getWidth());
    const juce::PathStrokeType stroke ((widthBoost + 1.0f) * getScaledLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // Counting down draws layer 0 and curve 0 last, so they sit on top.
    for (int n = layers - 1; n >= 0; --n)
    {
        for (int j = curves - 1; j >= 0; --j)
        {
            // Layer 1 swings full height; every other layer uses otherLayerAmplitude unless
            // equalAmplitudes is set.
            const float amplitude = (n == 1 || equalAmplitudes) ? layer1Amplitude : otherLayerAmplitude;
            // With the defaults, curve 2 of layer 1 starts at 2π × (-0.1 - 0.3) = -0.8π.
            const float phase0 = 2.0f * pi * (-curveSpread * static_cast<float> (j) * 0.5f / static_cast<float> (curves) - layerSpread * static_cast<float> (n) * 0.5f);
            juce::Path curve;
            // Each curve starts and ends on the centre line at the view's edges.
            curve.startNewSubPath (0.0f, centre);
            for (int k = 0; k <= segments; ++k)
            {
                const float phase = phase0 + (static_cast<float> (k) - moved) * phaseStep;
                curve.lineTo (static_cast<float> (k) * xStep, std::sin (phase) * centre * amplitude + centre);
            }
            curve.lineTo (width, centre);
            // Curves take the four colours in turn, by index modulo 4.
            const auto& pair = colours[static_cast<std::size_t> (j) % colours.size()];
            g.setColour (pair[n == 1 ? 1 : 0]);
            g.strokePath (curve, stroke);
        }
    }
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), static_cast<int> (getScaledLineThickness()));
}
