/*
 * Draws one or two level bars from values the engine publishes. mappedValue turns each value into
 * a fill share, barArea places a bar and filledArea places its filled part, and paint reads
 * displayValues directly. The container binds the reader in attach. On each timer refresh it
 * compares the values and the stereo flag with those last seen, and repaints only when one
 * differs.
 */
#include "gui/toolkit/PeakMeterContainer.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <cmath>

float PeakMeterView::mappedValue (float published, bool decibelScale, bool bipolar)
{
    // A non-finite value shows an empty bar.
    if (! std::isfinite (published))
        return 0.0f;
    if (decibelScale)
        return (float) std::min (std::max ((1.0 - ((double) published - 20.0) / 80.0) * 1.5, 0.0), 1.0);
    // Otherwise the value is clamped to 0..1, or to -1..1 for a bipolar bar.
    return std::min (std::max (published, bipolar ? -1.0f : 0.0f), 1.0f);
}

juce::Rectangle<float> PeakMeterView::barArea (int index, int count, float width, float height) const
{
    const int viewWidth = (int) width;
    // A vertical narrow meter uses 60 % of the width, centred by half the leftover in whole
    // pixels.
    const int used = ! horizontal && narrow ? (int) (width * 0.6f) : viewWidth;
    const float gap = 2.0f * getScaledLineThickness();
    // The bars share the used width after count − 1 gaps: 100 used with 2 bars and a gap of 2
    // gives bars 49 wide at x 0 and 51.
    const float barWidth = ((float) used - (float) (count - 1) * gap) / (float) count;
    const float x = (barWidth + gap) * (float) index + (float) ((viewWidth - used) / 2);
    return { x, 0.0f, barWidth, height };
}

juce::Rectangle<float> PeakMeterView::filledArea (juce::Rectangle<float> bar, float v) const
{
    const float x = bar.getX(), w = bar.getWidth(), h = bar.getHeight();
    if (horizontal)
        return { x, 0.0f, v * w, h };
    if (bipolar)
    {
        const float k = h / 2.0f;
        // Bipolar bars grow from the middle, upward for positive values and downward for negative
        // ones: v = -0.5 at h = 40 fills 20..30.
        return v > 0.0f ? juce::Rectangle<float> (x, k - k * v, w, k * v) : juce::Rectangle<float> (x, k, w, -k * v);
    }
    if (fillFromBottom)
        return { x, h * v, w, h * (1.0f - v) };
    return { x, 0.0f, w, h * v };
}

void PeakMeterView::paint (juce::Graphics& g)
{
    const int count = stereo ? 2 : 1;
    for (int i = 0; i < count; ++i)
    {
        const auto bar = barArea (i, count, (float) getWidth(), (float) getHeight());
        // The faint track is drawn even before the reader is bound.
        g.setColour (colour.withAlpha ((juce::uint8) 0x26));
        g.fillRect (bar);
        if (! displayValues.isBound())
            continue;
        g.setColour (dimmed ? colour.withAlpha ((juce::uint8) 0x66) : colour);
        g.fillRect (filledArea (bar, mappedValue (displayValues.read (i), decibelScale, bipolar)));
    }
}

PeakMeterContainer::PeakMeterContainer (ParameterUI* parameterToUse, std::string containerName)
    : UIContainer (parameterToUse, std::move (containerName))
{
    refreshOnTimer = true;
    addAndMakeVisible (view);
}

void PeakMeterContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    view.displayValues.bind (state, parameter);
}

void PeakMeterContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    view.colour = colour;
}

void PeakMeterContainer::refresh()
{
    // Reset on each call, so lastRefreshChanged reports this refresh only.
    changed = false;
    if (view.stereo != view.lastStereo)
    {
        view.lastStereo = view.stereo;
        changed = true;
    }
    if (view.displayValues.isBound())
    {
        for (int i = 0; i < (view.stereo ? 2 : 1); ++i)
        {
            const float value = view.displayValues.read (i);
            // The negated equality treats a NaN as new on every tick; the -1 start values make the
            // first real read count as new.
            if (! (value == view.lastValues[i]))
            {
                view.lastValues[i] = value;
                changed = true;
            }
        }
    }
    if (changed)
        view.repaint();
}

void PeakMeterContainer::resized()
{
    UIContainer::resized();
    view.setBounds (getContentArea());
}
