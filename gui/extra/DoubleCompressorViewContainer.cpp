/*
 * Draws a compressor/expander curve with a fixed knee and fixed slopes from two threshold
 * parameters, with the engine's published level as the fill. The container's attach finds both
 * parameters and binds the level. Each timer refresh reads the thresholds and pulls the level;
 * only when one of them changed does it copy all three into the window's shown values and repaint.
 * Paint reads only those shown values, so the drawing follows the host at the refresh rate.
 */
#include "gui/extra/DoubleCompressorViewContainer.h"

#include "gui/extra/CompressorCurves.h"
#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/ValueEntries.h"
#include "gui/toolkit/UIScale.h"

void DoubleCompressorWindow::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const CompressorCurves::DoubleCurve curve { shown.upper, shown.lower, knee, upperSlope, lowerSlope };
    // Dimming fades the lines to alpha 102 of 255 and the curve to 128; the fill keeps 51 either
    // way.
    const auto lines = dimmed ? juce::Colours::white.withAlpha ((juce::uint8) 102) : juce::Colours::white;
    const CompressorCurves::Look look { dimmed ? colour.withAlpha ((juce::uint8) 128) : colour, lines, colour.withAlpha ((juce::uint8) 51),
                                        getScaledLineThickness() };
    CompressorCurves::paintTransferView (g, CompressorCurves::doubleTransferCurve (curve, width, height),
                                         CompressorCurves::doubleFillFraction (shownLevel), look, width, height);
}

DoubleCompressorViewContainer::DoubleCompressorViewContainer (ParameterUI* descriptor, std::string containerName, Parameter* upperThreshold,
                                                              Parameter* lowerThreshold)
    : UIContainer (descriptor, std::move (containerName)), upperThresholdParameter (upperThreshold), lowerThresholdParameter (lowerThreshold)
{
    refreshOnTimer = true;
    addAndMakeVisible (window);
}

void DoubleCompressorViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    window.state = &state;
    window.upperParameter = HostParameterAccess::find (&state, upperThresholdParameter);
    window.lowerParameter = HostParameterAccess::find (&state, lowerThresholdParameter);
    level.bind (state, parameter);
}

void DoubleCompressorViewContainer::refresh()
{
    const float upper = HostParameterAccess::plainValue (window.upperParameter, window.shown.upper);
    const float lower = HostParameterAccess::plainValue (window.lowerParameter, window.shown.lower);
    // Computed before the test, so the pull happens on every tick and not only when the thresholds
    // match.
    const bool levelChanged = level.pull();
    if (! levelChanged && upper == window.shown.upper && lower == window.shown.lower)
        return;
    // All three shown values are replaced together, so the curve and the fill always come from the
    // same tick.
    window.shown = { upper, lower };
    window.shownLevel = level[0];
    window.repaint();
}

void DoubleCompressorViewContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    window.colour = colour;
    window.repaint();
}

void DoubleCompressorViewContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    window.dimmed = shouldBeDimmed;
    window.repaint();
}

void DoubleCompressorViewContainer::resized()
{
    UIContainer::resized();
    window.setBounds (getContentArea());
}

void DoubleCompressorViewContainer::mouseDown (const juce::MouseEvent& event)
{
    ValueEntries::showOnRightPress (*this, event, { upperThresholdParameter, lowerThresholdParameter });
}
