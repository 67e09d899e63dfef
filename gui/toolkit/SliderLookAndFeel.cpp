/*
 * Draws sliders and knobs from three cached paths. checkCache drops all three whenever the
 * slider's value or drawing area differs from the cached one. Each draw call rebuilds a path only
 * when it is empty, so a repaint with nothing changed just fills and strokes the stored geometry.
 * The linear form fills a gradient bar from the value position, overlays a thin modulation bar and
 * writes the value text next to the position. The rotary form strokes a ring turned to the value
 * and an outer modulation arc, then writes either the value text or a shape picked by shapeName.
 */
#include "gui/toolkit/SliderLookAndFeel.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // A rectangle between two corners in any order (a bar may run either way from its start).
    juce::Rectangle<float> between (float x1, float y1, float x2, float y2)
    {
        // Example: between (10, 5, 2, 8) spans x 2 to 10 and y 5 to 8.
        return juce::Rectangle<float>::leftTopRightBottom (std::min (x1, x2), std::min (y1, y2),
                                                           std::max (x1, x2), std::max (y1, y2));
    }

    juce::PathStrokeType mitredButt (float thickness)
    {
        // Butt caps end each bar or arc exactly at its end points, with no rounded overhang.
        return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }
}

juce::Slider::SliderLayout SliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // The whole component is the track, with no text box area.
    return { slider.getLocalBounds(), {} };
}

std::string SliderLookAndFeel::getValueText (const juce::Slider& slider) const
{
    const auto value = slider.getValue();
    if (fixedText.isNotEmpty())
        return fixedText.toStdString();
    if (! valueTexts.empty())
    {
        // One text per whole value; anything else (negative, past the list, not a number)
        // has no text rather than reading outside the list.
        if (! std::isfinite (value))
            return {};
        // The cast truncates toward zero, so 2.9 reads entry 2.
        const auto index = (long long) value;
        if (index < 0 || index >= (long long) valueTexts.size())
            return {};
        return valueTexts[(size_t) index];
    }
    if (parameter != nullptr)
        return parameter->getText ((float) value);
    return {};
}

void SliderLookAndFeel::clearPaths()
{
    valuePath.clear();
    shapePath.clear();
    modulationPath.clear();
}

void SliderLookAndFeel::checkCache (const juce::Slider& slider, int x, int y, int width, int height)
{
    const auto value = slider.getValue();
    const juce::Rectangle<int> bounds (x, y, width, height);
    // Any change of value or area drops all three paths, the shape path included.
    if (value != (double) cachedValue || bounds != cachedBounds)
    {
        cachedValue = (float) value;
        cachedBounds = bounds;
        clearPaths();
    }
}

void SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float, float,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    checkCache (slider, x, y, width, height);
    const bool vertical = style != juce::Slider::LinearHorizontal;
    const float p = sliderPos;
    const float s = modulationValue;
    const auto w = (float) width;
    const auto h = (float) height;
    const bool showsModulation = ! dimmed && modulationActive;

    if (valuePath.isEmpty())
    {
        if (vertical)
            valuePath.addRectangle (between (0.0f, p, w, h));
        else if (fromCentre)
            valuePath.addRectangle (between ((float) (width / 2), 0.0f, p, h));
        else
            valuePath.addRectangle (between (0.0f, 0.0f, p, h));

        if (showsModulation)
        {
            if (vertical)
                modulationPath.addRectangle (between (0.45f * w, p, 0.55f * w, (1.0f - s) * h));
            else
                modulationPath.addRectangle (between (p, 0.45f * h, s * w, 0.55f * h));
        }
    }

    const auto top = dimmed ? accentColour.withAlpha ((juce::uint8) 0x66) : accentColour;
    const auto bottom = accentColour.withAlpha ((juce::uint8) (dimmed ? 0x1a : 0x99));
    // The gradient runs from mid-height to the bottom. When dimmed, both ends are more
    // transparent.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, (float) (height / 2), bottom, 0.0f, h, false));
    g.fillPath (valuePath);

    if (showsModulation)
    {
        g.setColour (darkened (accentColour));
        g.fillPath (modulationPath);
    }

    g.setColour (textColour());
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 0.5f * getScaledLineThickness());

    if (fromCentre)
    {
        if (! vertical)
        {
            const float t = 2.0f * getScaledLineThickness();
            // Centred horizontal sliders get a rounded marker at the value and no text. Centred
            // vertical ones get neither.
            g.fillRoundedRectangle (p - t / 2.0f, 0.15f * h, t, 0.7f * h, 0.4f * t);
        }
        return;
    }

    auto font = getUIFont();
    const float fullHeight = font.getHeight();
    // The font is capped at 45% of the width so the text fits narrow sliders.
    font.setHeight (std::min (fullHeight, 0.45f * w));
    g.setFont (font);
    const float j = font.getHeight();
    // The text sits before the value position when there is at least one full font height of room
    // (two across a horizontal bar), and after it otherwise. Example: with a vertical bar, font
    // height 14 and p 10, the box starts at 10, inside the filled bar.
    const bool roomBeforeValue = p >= (vertical ? fullHeight : 2.0f * fullHeight);

    juce::Rectangle<int> box;
    if (vertical)
        box = { 0, (int) (roomBeforeValue ? p - j : p), width, (int) j };
    else
        box = { (int) (roomBeforeValue ? p - 2.0f * j : p), 0, (int) (2.0f * j), height };
    // Up to two lines, and the text may shrink without limit to fit.
    g.drawFittedText (getValueText (slider), box, juce::Justification::centred, 2, 0.0f);
}

void SliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float proportion, float startAngle, float endAngle,
                                          juce::Slider& slider)
{
    checkCache (slider, x, y, width, height);
    const float q = proportion;
    const float s = modulationValue;
    const float cx = (float) x + 0.5f * (float) width;
    const float cy = (float) y + 0.5f * (float) height;
    // Integer halves: width 81 and height 100 give 40.
    const auto r0 = (float) std::min (height / 2, width / 2);
    const float margin = UIScale::scaledMargin();
    const float angle = startAngle + q * (endAngle - startAngle);
    const bool showsModulation = ! dimmed && modulationActive;

    if (valuePath.isEmpty())
    {
        // A ring open at six o'clock with a small circle in the gap, turned to the value.
        const float radius = r0 - 2.0f * margin;
        // Angle 0 is twelve o'clock, so the arc from -0.9 pi to 0.9 pi leaves a gap at six
        // o'clock, and the dot is drawn in it. Rotating by angle - pi moves that gap onto the
        // value angle, so the gap and the dot form the pointer.
        valuePath.addCentredArc (cx, cy, radius, radius, 0.0f, -0.9f * pi, 0.9f * pi, true);
        const float d = 0.18f * radius;
        valuePath.addEllipse (cx - d / 2.0f, cy + radius - 2.0f * d, d, d);
        valuePath.applyTransform (juce::AffineTransform::rotation (angle - pi, cx, cy));

        if (showsModulation)
        {
            const float outerRadius = r0 - 0.4f * getScaledDoubleMargin();
            // e is the modulated proportion less the value proportion. After rotating by angle,
            // the arc starts at the pointer and runs clockwise for a positive e and back for a
            // negative one. Example: span 1.6 pi, q 0.5, s 0.75 give an arc of 0.4 pi.
            const float e = s - q;
            const float span = endAngle - startAngle;
            modulationPath.addCentredArc (cx, cy, outerRadius, outerRadius, 0.0f,
                                          span * std::min (0.0f, e), span * std::max (0.0f, e), true);
            modulationPath.applyTransform (juce::AffineTransform::rotation (angle, cx, cy));
        }
    }

    if (showsModulation)
    {
        g.setColour (darkened (accentColour));
        // Drawn before the ring, with a thicker stroke.
        g.strokePath (modulationPath, mitredButt (0.8f * getScaledDoubleMargin()));
    }

    g.setColour (dimmed ? dim (accentColour) : accentColour);
    g.strokePath (valuePath, mitredButt (getScaledLineThickness()));

    g.setColour (textColour());
    auto font = getUIFont();
    // The font is capped at 40% of the height.
    font.setHeight (std::min (font.getHeight(), 0.4f * (float) height));
    g.setFont (font);

    if (usesNamedShape)
    {
        // A shape takes the place of the value text.
        drawNamedShape (g, x, y, width, height, slider);
        return;
    }

    const float k = font.getHeight();
    // The middle half of the width, centred on cy.
    const juce::Rectangle<int> box ((int) (0.25f * (float) width), (int) (cy - 0.5f * k),
                                    (int) (0.5f * (float) width), (int) k);
    g.drawFittedText (getValueText (slider), box, juce::Justification::centred, 2, 0.0f);
}

void SliderLookAndFeel::drawNamedShape (juce::Graphics& g, int x, int y, int width, int height,
                                        const juce::Slider& slider)
{
    // The raw slider value: the filter shape reads it around 0.5, "shape" and "warmth" as a
    // percentage, and waveforms as 0 to 1.
    const auto v = (float) slider.getValue();
    const auto w = (float) width;
    const auto h = (float) height;

    if (shapePath.isEmpty())
    {
        if (shapeName == "doublefilter")
        {
            // Two edges of a pass band that move apart and together with the value.
            const float a = 0.36f * w, b = 0.64f * w, e = 0.04f * w;
            const float top = 0.36f * h, bottom = 0.64f * h, k = 1.3f * (b - a);
            const float left = a + std::max (v - 0.5f, 0.0f) * k;
            // At v 0.5 the edges sit at a and b. Above 0.5 the left edge moves in, and below it
            // the right edge does. Example with w 100: k is 36.4, so v 0.75 puts the left edge at
            // about 45.1 and v 0.25 puts the right edge at about 54.9.
            const float right = b - (0.5f - std::min (v, 0.5f)) * k;
            shapePath.startNewSubPath (left - e, bottom);
            shapePath.quadraticTo (left, top, left + e, top);
            shapePath.lineTo (right - e, top);
            shapePath.quadraticTo (right, top, right + e, bottom);
        }
        else if (shapeName == "shape")
        {
            // A bump that narrows and splits as the percentage grows.
            const auto mid = (float) (x + width / 2);
            const float base = (float) y + 0.6f * h;
            // At v 0, m is 10 and t is 0, so the two halves meet in one bump. At v 100, m is about
            // 1.67 and t about 0.42, so each half is squeezed and pushed out to its side.
            const float m = 20.0f / ((v / 100.0f * 5.0f + 1.0f) * 2.0f);
            const float t = (1.0f - 2.0f * m / 20.0f) * 0.5f;
            for (int j = -20; j <= 20; ++j)
            {
                const float u = (float) j / 40.0f;
                const float f = u * 2.0f * m / 20.0f;
                const float px = w * (j < 0 ? f - t : f + t) / 3.0f + mid;
                // (cos(2 pi u) + 1) / 2 is 1 at u 0 and 0 at u ±0.5, scaled to a quarter of the
                // height above the base.
                const float py = base - (std::cos (2.0f * pi * u) + 1.0f) * 0.5f * h * 0.25f;
                if (j == -20)
                    shapePath.startNewSubPath (px, py);
                else
                    shapePath.lineTo (px, py);
            }
        }
        else if (shapeName == "warmth")
        {
            // A saturation curve whose drive grows with the percentage.
            const float d = v / 100.0f * 0.5f * 10.0f + 0.01f;
            const auto cx = (float) (x + width / 2);
            const auto cy = (float) (y + height / 2);
            // Dividing by tanh(d) pins the ends at ±1, so only the curvature changes. d runs from
            // 0.01, an almost straight line, to 5.01, almost a step.
            const float n = std::tanh (d);
            for (int j = -20; j <= 20; ++j)
            {
                const float u = (float) j / 20.0f;
                const float px = w * u * 0.15f + cx;
                const float py = cy - std::tanh (u * d) / n * h * 0.15f;
                if (j == -20)
                    shapePath.startNewSubPath (px, py);
                else
                    shapePath.lineTo (px, py);
            }
        }
        else if (juce::String (shapeName).contains ("waveform"))
        {
            std::vector<int> shapes { 1, 2, 3, 4 };
            bool hasDuty = false;
            juce::StringArray tokens;
            // The first token is the part holding "waveform" and is skipped.
            // "waveform|sin|saw|duty" gives codes {1, 3} and duty. Unknown tokens are ignored.
            // Without any '|' the default of sin, tri, saw and sqr stays.
            tokens.addTokens (juce::String (shapeName), "|", "\"");
            if (tokens.size() >= 2)
            {
                shapes.clear();
                for (int i = 1; i < tokens.size(); ++i)
                {
                    static const char* const names[] = { "cos", "sin", "tri", "saw", "sqr" };
                    for (int code = 0; code < 5; ++code)
                        if (tokens[i] == names[code])
                            shapes.push_back (code);
                    if (tokens[i] == "duty")
                        hasDuty = true;
                }
            }
            drawWaveformShape (width, height, slider, shapes, hasDuty);
        }
    }

    // Stroked on every paint. An unrecognised name leaves the path empty, so nothing is drawn.
    g.strokePath (shapePath, mitredButt (2.0f * getScaledLineThickness()));
}

void SliderLookAndFeel::drawWaveformShape (int width, int height, const juce::Slider& slider,
                                           const std::vector<int>& shapes, bool hasDuty)
{
    // A name that lists no known shape has nothing to crossfade.
    if (! shapePath.isEmpty() || shapes.empty())
        return;

    auto v = (float) slider.getValue();
    const auto n = (float) shapes.size();
    float pivot = 0.5f;
    if (hasDuty)
    {
        // The top of the range sets the square's duty cycle.
        const float q = n / (n + 1.0f);
        // The range below q crossfades the shapes, with v rescaled by 1/q. Above q the pivot moves
        // from 0.5 toward 0.15 at v 1. Example with n 2: q is 2/3, and v 0.8 gives a pivot of 0.5
        // - 0.4*0.35 = 0.36.
        pivot = 0.5f - (std::max (std::min (v, 1.0f), q) - q) / (1.0f - q) * 0.35f;
        v = juce::jlimit (0.0f, 1.0f, v / q);
    }

    float weights[5] = {};
    const float z = v * (n - 1.0f);
    for (size_t i = 0; i < shapes.size(); ++i)
        weights[shapes[i]] = std::max (0.0f, 1.0f - std::abs (z - (float) i));

    const auto w = (float) width;
    const auto h = (float) height;
    // Negative, because screen y grows downward; positive wave values then rise.
    const float a = -0.16f * h;
    const float y0 = 0.5f * h;
    for (int i = 0; i <= 40; ++i)
    {
        const float p = (float) i / 40.0f;
        const float angle = 2.0f * pi * p;
        // The phase offsets make the triangle and the saw start at the midline and rise, like the
        // sine.
        float triangle = p + 0.25f;
        if (triangle > 1.0f)
            triangle -= 1.0f;
        float saw = p + 0.5f;
        if (saw > 1.0f)
            saw -= 1.0f;
        const float values[5] = {
            y0 + a * std::cos (angle),
            y0 + a * std::sin (angle),
            y0 + a * (4.0f * std::min (triangle, 1.0f - triangle) - 1.0f),
            y0 + a * (2.0f * saw - 1.0f),
            (i == 0 || i == 40) ? y0 : (p > pivot ? y0 - a : y0 + a),
        };
        float py = 0.0f;
        for (int code = 0; code < 5; ++code)
            py += weights[code] * values[code];
        // 41 points spread evenly from 34% to 66% of the width.
        const float px = 0.34f * w + (float) i * (0.66f * w - 0.34f * w) / 40.0f;
        if (i == 0)
            shapePath.startNewSubPath (px, py);
        else
            shapePath.lineTo (px, py);
    }
}
