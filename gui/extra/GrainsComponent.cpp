/*
 * Draws each grain as a stroke in a simple perspective space: from its starting distance to the
 * point its progress has carried it, nearer or farther. Alpha fades with distance, and the stroke
 * width swells and shrinks over the grain's life. A white border is drawn last. projectGrainSpace
 * is also what the background grid uses, so grains and grid line up.
 */
#include "gui/extra/GrainsComponent.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <cmath>

juce::Point<float> projectGrainSpace (float x, float y, float distance, float width, float height) noexcept
{
    // x / distance runs from -1 to 1 across the width, and y is flipped so larger values sit
    // higher; x 0.5 at distance 1 in a width of 200 gives 150.
    const float px = (x / distance + 1.0f) * 0.5f * width;
    const float py = (1.0f - (y / distance + 1.0f) * 0.5f) * height;
    // The check comes after the division; distance 0 or a NaN result gives the off-screen marker
    // (-1, -1).
    if (distance == 0.0f || std::isnan (px) || std::isnan (py))
        return { -1.0f, -1.0f };
    return { px, py };
}

GrainsComponent::GrainsComponent()
{
    // The grid beneath shows through.
    setOpaque (false);
    setFramesPerSecond (30);
}

float GrainsComponent::alphaOf (const Grain& grain) noexcept
{
    // The same distance paint uses; alpha is 1 at distance 0.1 and falls linearly to 0 at 10.1, so
    // depth 50000 (distance 5.1) gives 0.5.
    const float distance = grain.depth / 10000.0f + 0.1f;
    return std::clamp (1.0f - (distance - 0.1f) / 10.0f, 0.0f, 1.0f);
}

float GrainsComponent::widthOf (const Grain& grain) noexcept
{
    // edge is the share of progress spent swelling in and out. With fade 0 it is 0.5, so the grain
    // swells over its whole life; with fade 1 and length 2000 or more it is 1 / 22 ≈ 0.045.
    const float edge = 1.0f / ((grain.fade * 10.0f * std::min (std::sqrt (grain.length / 2000.0f), 1.0f) + 1.0f) * 2.0f);
    const float pi = juce::MathConstants<float>::pi;
    float shape = 1.0f;
    // cos runs from -1 at progress 0 to 1 at edge, so shape + 1 rises from 0 to 2 and mirrors that
    // near the end.
    if (grain.progress < edge)
        shape = std::cos (pi * grain.progress / edge + pi);
    else if (grain.progress > 1.0f - edge)
        shape = std::cos (pi * (1.0f - grain.progress) / edge + pi);
    // At full shape the stroke is 6 × thickness × the scaled line thickness.
    return getScaledLineThickness() * (shape + 1.0f) * grain.thickness * 3.0f;
}

void GrainsComponent::paint (juce::Graphics& g)
{
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    for (const auto& grain : grains)
    {
        const float distance = grain.depth / 10000.0f + 0.1f;
        const float travelled = grain.length / 10000.0f * grain.progress;
        // A grain moving towards the viewer ends nearer, so its end distance shrinks by the
        // distance travelled.
        const float end = grain.towards ? distance - travelled : distance + travelled;
        const float sx = grain.x * 0.1f;
        const float sy = (grain.height - 0.5f) * 0.2f + 0.01f;
        const float strokeWidth = widthOf (grain);
        // A grain with an unknown colour or a width that is no number draws nothing.
        if (grain.colourIndex < 0 || static_cast<std::size_t> (grain.colourIndex) >= colours.size() || ! std::isfinite (strokeWidth))
            continue;

        // Both ends share x and y and differ only in distance, so the stroke runs along a line
        // through the view's centre.
        const auto from = projectGrainSpace (sx, sy, distance, width, height);
        const auto to = projectGrainSpace (sx, sy, end, width, height);
        juce::Path stroke;
        stroke.startNewSubPath (from);
        stroke.lineTo (to);
        g.setColour (colours[(std::size_t) grain.colourIndex].withAlpha (alphaOf (grain)));
        g.strokePath (stroke, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (juce::Colours::white);
    // White frame over the grains at the scaled line thickness.
    g.drawRect (getLocalBounds(), static_cast<int> (getScaledLineThickness()));
}
