/*
 * Draws a phaser's notches on the shared PhaserAxis scale and turns horizontal mouse drags into
 * frequency parameter changes. attach must run first, since it finds the host parameter that
 * mouseDown reads and mouseDrag writes; without it a left press starts nothing. Notch data arrives
 * through setNotches or clearNotches, each repainting, and paint clips the grid and bars to a
 * cached outline that resized discards so it is rebuilt at the new size.
 */
#include "gui/extra/PhaserViewContainer.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/ValueEntries.h"
#include "gui/toolkit/UIScale.h"

#include "engine/core/NoteConversion.h"

PhaserViewContainer::PhaserViewContainer (Parameter* descriptor, Parameter* frequency, std::string containerName)
    : UIContainer (descriptor, std::move (containerName)), frequencyParameter (frequency)
{
}

void PhaserViewContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    state = &stateToUse;
    frequencyHostParameter = HostParameterAccess::find (state, frequencyParameter);
}

void PhaserViewContainer::setNotches (const PhaserAxis::Notches& newNotches)
{
    notches = newNotches;
    repaint();
}

void PhaserViewContainer::clearNotches()
{
    notches.reset();
    repaint();
}

void PhaserViewContainer::resized()
{
    UIContainer::resized();
    // Only emptied here; paint rebuilds the outline on its next call.
    outline.clear();
}

void PhaserViewContainer::paint (juce::Graphics& g)
{
    if (outline.isEmpty())
        outline = PhaserAxis::outline (getWidth(), getHeight());
    juce::Graphics::ScopedSaveState saved (g);
    // Grid lines and bars are cut to the outline's shape, and the outline is stroked last so it
    // lies over them.
    g.reduceClipRegion (outline);
    paintGrid (g);
    paintResponse (g);
    g.setColour (juce::Colours::white);
    g.strokePath (outline, juce::PathStrokeType (3.0f * getScaledLineThickness()));
}

void PhaserViewContainer::paintGrid (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const float t = getScaledLineThickness();
    // Each set of frequencies becomes one path of full-height vertical lines stroked at a single
    // alpha.
    const auto strokeLines = [&] (const auto& frequencies, juce::uint8 alpha) {
        juce::Path lines;
        for (int hertz : frequencies)
        {
            const float x = width * PhaserAxis::proportionOfFrequency ((float) hertz);
            lines.startNewSubPath (x, 0.0f);
            lines.lineTo (x, height);
        }
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.strokePath (lines, { t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
    };
    // Minor lines first so the brighter major lines are drawn over them.
    strokeLines (minorLines, 26);
    strokeLines (majorLines, 102);

    juce::Path centre;
    const auto middle = (float) (getHeight() / 2);
    centre.startNewSubPath (0.0f, middle);
    centre.lineTo (width, middle);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 26));
    g.strokePath (centre, { t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

void PhaserViewContainer::paintResponse (juce::Graphics& g)
{
    if (! notches)
        return;
    const auto width = (float) getWidth();
    const auto bars = PhaserAxis::bars (*notches, barsPerRow, barWidth, width, (float) getHeight());
    // Nothing is filled when every bar fell off the axis or the clip region is empty.
    if (bars.empty() || g.getClipBounds().isEmpty())
        return;

    juce::ColourGradient gradient;
    gradient.point1 = { 0.0f, 0.0f };
    gradient.point2 = { width, 0.0f };
    const juce::uint32 stops[] = { 0xff977be4, 0xff00b8f8, 0xff54bd61, 0xffffcc00, 0xffffa600, 0xffff6759 };
    for (size_t i = 0; i < std::size (stops); ++i)
        gradient.addColour (0.2 * (double) i, juce::Colour (stops[i]).withAlpha (opacity));

    juce::Path path;
    for (const auto& bar : bars)
        path.addRectangle (bar);
    g.setGradientFill (gradient);
    g.fillPath (path);
}

void PhaserViewContainer::mouseDown (const juce::MouseEvent& event)
{
    // Cleared first, so a right press or a missing host parameter leaves mouseDrag doing nothing.
    dragging = false;
    if (ValueEntries::showOnRightPress (*this, event, { hostDescriptor(), frequencyParameter }) || frequencyHostParameter == nullptr)
        return;
    HostParameterAccess::beginAction (state);
    drag.start();
    pressX = event.getPosition().x;
    // The drag works in notes from the parameter's current plain value, so equal pixel offsets
    // make equal moves along the axis wherever they start.
    startNote = frequencyToNote (HostParameterAccess::plainValue (frequencyHostParameter));
    dragging = true;
}

void PhaserViewContainer::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || ! dragging)
        return;
    // Offset is measured from the press, not the previous event: dx 100 in a 500-pixel view gives
    // startNote plus 25 notes.
    const float note = PhaserAxis::noteAfterDrag (startNote, (float) (event.getPosition().x - pressX), (float) getWidth());
    HostParameterAccess::assignWithinAction (frequencyHostParameter, noteToFrequency (note), drag);
}

void PhaserViewContainer::mouseUp (const juce::MouseEvent&)
{
    // Runs on every release, whether or not the press started a drag.
    drag.end();
}
