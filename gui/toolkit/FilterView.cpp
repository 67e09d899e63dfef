/*
 * Draws a filter response by evaluating biquad coefficients once per pixel column over a
 * logarithmic frequency axis, mapping decibels linearly onto the height. The set response comes
 * from the host parameters' current values. The live one comes from the engine's published cutoff
 * note and resonance, which refresh polls and caches. A change to either, or a resize, empties the
 * cached paths so the next paint rebuilds them. Dragging on the cutoff axis writes frequencies
 * through the note scale inside the drag's gesture; other axes use the base view's mapping.
 */
#include "gui/toolkit/FilterView.h"

#include "gui/toolkit/HostParameterAssignment.h"
#include "gui/toolkit/NoteScaleAxis.h"
#include "gui/toolkit/UIScale.h"

#include "engine/blocks/BiquadCoefficients.h"
#include "engine/core/NoteConversion.h"

#include <cmath>

juce::Path FilterView::computeResponsePath (const Plot& plot, float cutoff, float resonance)
{
    // The cutoff is kept between the plot's lowest frequency and maximumFrequency, just below
    // 22050 Hz.
    const float frequency = cutoff > maximumFrequency ? maximumFrequency : std::max (cutoff, plot.minimumFrequency);
    BiquadCoefficients coefficients;
    // The response is always computed at 44100 Hz. Frequencies are passed to magnitudeAt as a
    // fraction of 22050 Hz, half that rate.
    coefficients.sampleRate = 44100.0f;
    computeBiquadCoefficients (coefficients, frequency, juce::jlimit (-24.0f, 24.0f, resonance), 0.0f, plot.filterType);

    const float width = plot.width, height = plot.height;
    juce::Path path;
    path.startNewSubPath (0.0f, height);
    const int columns = (int) width;
    // Column c is at minimum times 2^(c times octaves / width). With width 220, 11 octaves and a
    // 12 Hz minimum, c = 20 lies at 24 Hz and c = 110 at about 543 Hz.
    for (int c = 0; c < columns; ++c)
    {
        // Octaves per pixel in floating point: narrow plots never divide by zero.
        const auto columnFrequency = juce::jlimit ((double) plot.minimumFrequency, (double) maximumFrequency,
                                                   (double) (plot.minimumFrequency * std::exp2 ((float) c * plot.octaveCount / width)));
        const double magnitude = coefficients.magnitudeAt (columnFrequency / 22050.0);
        // Stages are identical cascaded sections, so the magnitude is raised to their count.
        const auto m = std::pow ((float) magnitude, (float) plot.stageCount);
        // A notch's zero has no level in decibels: floor it just below the plot.
        const float decibels = m > 0.0f && std::isfinite (m)
                                   ? juce::jlimit (-plot.decibelRange - 1.0f, 24.0f, 20.0f * std::log10 (m))
                                   : -plot.decibelRange - 1.0f;
        // 0 dB falls at mid height, +range at the top and -range at the bottom. With height 100
        // and range 24, +12 dB lands at y = 25, and the floor of -25 dB lands just below the
        // bottom at about 102.
        path.lineTo ((float) c, height - height / (2.0f * plot.decibelRange) * (plot.decibelRange + decibels));
    }
    // For any filter type other than 0, the right edge is joined at the 0 dB line before the path
    // closes along the bottom.
    if (plot.filterType != 0)
        path.lineTo (width, height / 2.0f);
    path.lineTo (width, height);
    path.closeSubPath();
    return path;
}

juce::String FilterView::readoutText (float cutoff, float resonance, float minimumFrequency)
{
    // Clamped as the plot clamps, so the readout matches the curve. The cutoff is rounded to whole
    // hertz and the resonance shown to two decimals.
    const float shownCutoff = cutoff > maximumFrequency ? maximumFrequency : std::max (cutoff, minimumFrequency);
    const float shownResonance = juce::jlimit (-24.0f, 24.0f, resonance);
    return "F: " + juce::String (std::lround (shownCutoff)) + "Hz / Q: " + juce::String (shownResonance, 2) + "dB";
}

FilterView::FilterView()
{
    hold = true;
    readoutLabel.setJustificationType (juce::Justification::left);
    readoutLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (readoutLabel);
}

FilterView::Plot FilterView::plot() const
{
    return { (float) getWidth(), (float) getHeight(), filterType, stageCount, minimumFrequency, octaveCount, decibelRange };
}

void FilterView::setParameterFromPosition (float position, juce::RangedAudioParameter* parameter, const XYAxis& axis)
{
    // Only the horizontal, cutoff axis uses the note scale.
    if (! isCutoffAxis (axis))
        return XYControlView::setParameterFromPosition (position, parameter, axis);
    if (parameter != nullptr)
        HostParameterAssignment::assignWithinTransaction (*parameter, frequencyFromNormalisedPosition (position, axis), drag);
}

float FilterView::positionFromValue (float value, const XYAxis& axis) const
{
    if (! isCutoffAxis (axis))
        return XYControlView::positionFromValue (value, axis);
    return frequencyToNormalisedPosition (value, axis);
}

void FilterView::refresh()
{
    // Marks the view dirty only when the engine's value differs from the cached one, so an
    // unchanged engine causes no repaint.
    const auto follow = [this] (const DisplayValueReader& reader, float& cached) {
        if (! reader.isBound())
            return;
        const float value = reader.read();
        if (! (value == cached))
        {
            cached = value;
            dirty = true;
        }
    };
    follow (xDisplayValue, cachedLiveCutoff);
    follow (yDisplayValue, cachedLiveResonance);
    // Clearing both paths makes the next paint recompute them from the current values.
    if (dirty.exchange (false))
    {
        responsePath.clear();
        liveResponsePath.clear();
        repaint();
    }
}

void FilterView::resized()
{
    // The path depends on the size, so it is rebuilt at the next paint.
    responsePath.clear();
    const float fontHeight = getUIFont().getHeight();
    readoutLabel.setFont (getUIFont().withHeight (0.8f * fontHeight));
    readoutLabel.setBounds (0, (int) (fontHeight / 3.0f), getWidth(), (int) fontHeight);
}

void FilterView::paint (juce::Graphics& g)
{
    // The live curve is drawn only while not dimmed and when the engine publishes a cutoff.
    const bool showsLive = ! dimmed && xDisplayValue.isBound();
    if (responsePath.isEmpty())
    {
        const float cutoff = HostParameterAssignment::plainValue (xHostParameter);
        const float resonance = HostParameterAssignment::plainValue (yHostParameter);
        readoutLabel.setText (readoutText (cutoff, resonance, minimumFrequency), juce::dontSendNotification);
        responsePath = computeResponsePath (plot(), cutoff, resonance);
        if (showsLive)
            liveResponsePath = computeResponsePath (plot(), noteToFrequency (cachedLiveCutoff), cachedLiveResonance);
    }

    paintResponses (g, (float) getHeight(), responsePath, showsLive ? &liveResponsePath : nullptr, colour, ! dimmed,
                    juce::Colours::white);
    // The border uses the outline colour, the last colour set by paintResponses.
    g.drawRect (getLocalBounds().toFloat(), getScaledHalfLineThickness());
}

void FilterView::paintResponses (juce::Graphics& g, float height, const juce::Path& response, const juce::Path* live,
                                 juce::Colour colour, bool vivid, juce::Colour outline)
{
    if (live != nullptr)
    {
        // Painting order: live fill, set fill, live outline, set outline, so the set response's
        // outline is always on top.
        g.setColour (colour.darker (1.0f).withAlpha ((juce::uint8) 0x66));
        g.fillPath (*live);
    }
    const auto top = vivid ? colour : colour.withAlpha ((juce::uint8) 0x66);
    const auto bottom = colour.withAlpha ((juce::uint8) (vivid ? 0x66 : 0x1a));
    // The gradient runs from the 0 dB line at mid height down to the bottom.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, height / 2.0f, bottom, 0.0f, height, false));
    g.fillPath (response);

    const juce::PathStrokeType stroke (getScaledLineThickness());
    if (live != nullptr)
    {
        g.setColour (juce::Colour (0x80ffffff));
        g.strokePath (*live, stroke);
    }
    g.setColour (outline);
    g.strokePath (response, stroke);
}
