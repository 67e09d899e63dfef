/*
 * Draws one lane's envelope of a sampled sound. buildPath spreads pointCount sample positions over
 * the visible range, walking backwards when reversed. When a point covers fewer than two samples
 * it interpolates one value per point; otherwise it takes the minimum and maximum over a window
 * per point. paint rebuilds the outline from those arrays only when pathDirty is set, draws the
 * whole outline in grey, then redraws it clipped to the cursor region with a gradient.
 */
#include "gui/extra/SampleWaveform.h"

#include "engine/blocks/BlockOperations.h"
#include "engine/vector/VectorKit.h"
#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
    // floor (position) held between 0 and lastStart; the comparison happens before the
    // conversion, so no position (NaN, huge, negative) converts out of range.
    std::size_t windowStart (float position, std::size_t lastStart) noexcept
    {
        const float start = std::floor (position);
        // A NaN or negative floor fails this test and gives 0.
        if (! (start > 0.0f))
            return 0;
        // Comparing in float before casting keeps huge values from overflowing the conversion.
        if (start >= static_cast<float> (lastStart))
            return lastStart;
        return std::min (static_cast<std::size_t> (start), lastStart);
    }
}

SampleWaveform::SampleWaveform()
    : positions (pointCount, 0.0f), maxima (pointCount, 0.0f), minima (pointCount, 0.0f)
{
    path.setUsingNonZeroWinding (true);
    setInterceptsMouseClicks (false, false);
}

void SampleWaveform::setSamples (const float* newSamples, std::size_t count) noexcept
{
    samples = newSamples;
    sampleCount = newSamples != nullptr ? count : 0;
}

void SampleWaveform::buildPath() noexcept
{
    if (samples == nullptr || sampleCount == 0)
        return;

    const auto count = static_cast<float> (sampleCount);
    // This is the number of samples per point; for example, half of a 48000-sample sound gives
    // 24000 / 800 = 30.
    const float step = (visibleEnd - visibleStart) * count / static_cast<float> (pointCount);
    // A non-finite step leaves the previous arrays as they were.
    if (! std::isfinite (step))
        return;

    const int points = static_cast<int> (pointCount);
    if (reversed)
        VectorKit::ramp (positions.data(), count * (1.0f - visibleStart), -step, points);
    else
        VectorKit::ramp (positions.data(), count * visibleStart, step, points);

    if (step < 2.0f)
    {
        interpolated = true;
        // Only maxima are written here; the outline drawn for this case never reads minima.
        interpolateTable (positions.data(), samples, sampleCount, maxima.data(), pointCount);
        return;
    }

    interpolated = false;
    // Each point scans the k samples from its position on; where that window would reach past
    // either end of the sound it is shifted back inside, so it always covers k real samples.
    const std::size_t window = std::min ({ static_cast<std::size_t> (step), sampleCount, static_cast<std::size_t> (INT_MAX) });
    // For example, 1000 samples with a 30-sample window gives a last start of 970.
    const std::size_t lastStart = sampleCount - window;
    for (std::size_t i = 0; i < pointCount; ++i)
        VectorKit::minMax (samples + windowStart (positions[i], lastStart), static_cast<int> (window), minima[i], maxima[i]);
}

void SampleWaveform::resized()
{
    pathDirty = true;
    repaint();
}

void SampleWaveform::rebuildOutline (float centre)
{
    path.clear();
    // At gain 1, a sample of 1 reaches the top edge and -1 the bottom.
    const float amplitude = centre * gain;
    const float width = static_cast<float> (getWidth());
    // Points are laid out in whole-sound coordinates: the visible part starts at width ×
    // visibleStart, and the 800 points span only that part.
    const float x0 = width * visibleStart;
    const float dx = (visibleEnd - visibleStart) * width / static_cast<float> (pointCount);

    path.startNewSubPath (x0, centre - amplitude * maxima[0]);
    for (std::size_t i = 1; i < pointCount; ++i)
        path.lineTo (x0 + static_cast<float> (i) * dx, centre - amplitude * maxima[i]);
    if (interpolated)
        return;
    // Walking back along the minima closes the shape into a band that can be filled.
    for (std::size_t i = pointCount; i-- > 0;)
        path.lineTo (x0 + static_cast<float> (i) * dx, centre - amplitude * minima[i]);
    path.closeSubPath();
}

void SampleWaveform::drawOutline (juce::Graphics& g)
{
    // An interpolated outline is an open line, so it is stroked but not filled.
    if (! interpolated)
        g.fillPath (path);
    g.strokePath (path, juce::PathStrokeType (getScaledLineThickness(), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void SampleWaveform::paint (juce::Graphics& g)
{
    const float height = static_cast<float> (getHeight());
    const float centre = height * 0.5f;
    if (pathDirty)
    {
        pathDirty = false;
        rebuildOutline (centre);
    }

    g.setColour (juce::Colour (0xff555555));
    drawOutline (g);

    const float width = static_cast<float> (getWidth());
    // Only the span between regionStart and regionEnd gets the bright pass; an inverted region
    // clamps to zero width and shows none.
    g.reduceClipRegion (static_cast<int> (width * regionStart), 0,
                        static_cast<int> (width * std::max (regionEnd - regionStart, 0.0f)), getHeight());
    juce::ColourGradient light (juce::Colour (0xff00b8f8), 0.0f, centre - 0.2f * height,
                                juce::Colour (0xff00b8f8), 0.0f, centre + 0.2f * height, false);
    // The gradient is blue at both ends and pale at the centre line.
    light.addColour (0.5, juce::Colour (0xffeee2df));
    g.setGradientFill (light);
    drawOutline (g);
}
