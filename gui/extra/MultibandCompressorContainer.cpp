/*
 * Three band containers (LOW, MID, HIGH) sit side by side. Each shows its lower and upper
 * thresholds as tinted regions, with a level bar and marker taken from published levels. The outer
 * container binds two published values per band and passes each band a pointer to them; its
 * refresh pulls once, then each band reads its pair at firstLevelIndex and polls its followed
 * parameters for changes. Hovering lights the threshold line ThresholdDrag picks, and a right
 * press offers entries for the band's two thresholds.
 */
#include "gui/extra/MultibandCompressorContainer.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/ValueEntries.h"
#include "gui/toolkit/UIScale.h"

ThresholdDrag::Target MultibandCompressorBandView::targetAt (float level) const
{
    return ThresholdDrag::targetAt (level, currentThresholds());
}

void MultibandCompressorBandView::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const float t = getScaledLineThickness();
    // Dimmed lines drop to half alpha.
    const auto line = dimmed ? juce::Colours::white.withAlpha ((juce::uint8) 128) : juce::Colours::white;
    // Maps decibels through levelToProportion so that proportion 1 lands at the top and 0 at the
    // bottom.
    const auto yOf = [height] (float decibels) { return height * (1.0f - levelToProportion (decibels)); };
    const auto drawLine = [&] (float y, bool hovered) {
        g.setColour (line);
        // A hovered line doubles in thickness, but never while dimmed.
        const float thickness = hovered && ! dimmed ? 2.0f * t : t;
        g.drawLine (0.0f, y, width, y, thickness);
    };

    if (upperParameter != nullptr)
    {
        const float y = yOf (HostParameterAccess::plainValue (upperParameter));
        g.setColour (upperTint.withAlpha ((juce::uint8) 102));
        // Above the upper line and below the lower line are tinted at alpha 102 (40%).
        g.fillRect (0.0f, 0.0f, width, y);
        drawLine (y, upperHovered);
    }
    if (lowerParameter != nullptr)
    {
        const float y = yOf (HostParameterAccess::plainValue (lowerParameter));
        g.setColour (lowerTint.withAlpha ((juce::uint8) 102));
        g.fillRect (0.0f, y, width, height - y);
        drawLine (y, lowerHovered);
    }
    // The meter and marker are hidden while dimmed.
    if (! dimmed)
    {
        const float meterWidth = 8.0f * t;
        const float x = (width - meterWidth) / 2.0f;
        g.setColour (juce::Colour (meterColour));
        // The bar rises from the bottom to the bar level, centred and eight line thicknesses wide.
        g.fillRect (x, yOf (barLevel), meterWidth, height * levelToProportion (barLevel));
        g.setColour (juce::Colour (markerColour));
        // The marker is a strip two line thicknesses high at the marker level.
        g.fillRect (x, yOf (markerLevel), meterWidth, 2.0f * t);
    }
    g.setColour (juce::Colours::white);
    // Half-thickness frame around the band.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, width, height), 0.5f * t);
}

void MultibandCompressorBandView::mouseMove (const juce::MouseEvent& event)
{
    using Target = ThresholdDrag::Target;
    const auto target = targetAt (ThresholdDrag::levelAt (event.position.y, (float) getHeight()));
    // Any target other than lower lights the upper line, and any other than upper lights the
    // lower, so a target that is neither lights both.
    const bool upper = target != Target::lower;
    const bool lower = target != Target::upper;
    // Repaints only when the hover state actually changes.
    if (upper == upperHovered && lower == lowerHovered)
        return;
    upperHovered = upper;
    lowerHovered = lower;
    repaint();
}

void MultibandCompressorBandView::mouseExit (const juce::MouseEvent&)
{
    // Leaving with nothing lit needs no repaint.
    if (! upperHovered && ! lowerHovered)
        return;
    upperHovered = lowerHovered = false;
    repaint();
}

// The band's label descriptor is its lower threshold.
MultibandCompressorBandContainer::MultibandCompressorBandContainer (const MultibandBandDescriptors& bandDescriptors, std::string bandName)
    : UIContainer (bandDescriptors.lowerThreshold, std::move (bandName)), descriptors (bandDescriptors)
{
    addAndMakeVisible (view);
}

void MultibandCompressorBandContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    view.state = &state;
    // Either pointer stays null when the state has no such parameter, and paint then skips that
    // region.
    view.upperParameter = HostParameterAccess::find (&state, descriptors.upperThreshold);
    view.lowerParameter = HostParameterAccess::find (&state, descriptors.lowerThreshold);
    // With four parameters the ratios are followed as the thresholds are; the drawing does not use them.
    std::vector<Parameter*> followed { descriptors.lowerThreshold, descriptors.upperThreshold };
    if (descriptors.fourParameters)
        followed.insert (followed.end(), { descriptors.lowerRatio, descriptors.upperRatio });
    thresholds.attach (state, followed);
}

void MultibandCompressorBandContainer::refresh()
{
    // Null when the owner's published levels are not bound, leaving the meter at its last values.
    if (levels != nullptr)
    {
        // Band b reads the marker at 2b and the bar at 2b + 1.
        const float marker = (*levels)[firstLevelIndex];
        const float bar = (*levels)[firstLevelIndex + 1];
        if (marker != view.markerLevel || bar != view.barLevel)
        {
            view.markerLevel = marker;
            view.barLevel = bar;
            view.repaint();
        }
    }
    bool changed = false;
    for (size_t i = 0; i < thresholds.size(); ++i)
        changed = thresholds.take (i).has_value() || changed;
    if (changed)
        view.repaint();
}

void MultibandCompressorBandContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    // Stored for paint only; the view shows it on its next repaint.
    view.colour = colour;
}

void MultibandCompressorBandContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    view.dimmed = shouldBeDimmed;
    view.repaint();
}

void MultibandCompressorBandContainer::resized()
{
    UIContainer::resized();
    view.setBounds (getContentArea());
}

void MultibandCompressorBandContainer::mouseDown (const juce::MouseEvent& event)
{
    // A right press offers value entries for both of this band's thresholds.
    ValueEntries::showOnRightPress (*this, event, { descriptors.lowerThreshold, descriptors.upperThreshold });
}

MultibandCompressorContainer::MultibandCompressorContainer (ParameterUI* descriptor, std::vector<Parameter*> extras, std::string containerName)
    : UIContainer (descriptor, std::move (containerName))
{
    refreshOnTimer = true;
    // The bands cover the whole container and carry the names.
    labelShown = false;
    label.setVisible (false);
    // Splits the extra descriptors into one set per band, in LOW, MID, HIGH order.
    const auto split = splitMultibandDescriptors (extras);
    const char* const names[bandCount] = { "LOW", "MID", "HIGH" };
    for (int b = 0; b < bandCount; ++b)
    {
        bands.push_back (std::make_unique<MultibandCompressorBandContainer> (split[(size_t) b], names[b]));
        // Bands take level pairs 0–1, 2–3 and 4–5.
        bands.back()->firstLevelIndex = 2 * b;
        addAndMakeVisible (*bands.back());
    }
}

void MultibandCompressorContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    // Six published values in all: a marker and a bar for each band.
    levels.bind (state, parameter, 2 * bandCount);
    for (auto& band : bands)
    {
        // Bands get the levels only when the bind succeeded, so an unbound display never reads
        // them.
        band->levels = levels.isBound() ? &levels : nullptr;
        band->attach (state);
        band->delegate = delegate;
    }
}

void MultibandCompressorContainer::refresh()
{
    // One pull before the bands read, so all three bands show the same snapshot.
    levels.pull();
    for (auto& band : bands)
        band->refresh();
}

void MultibandCompressorContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    for (auto& band : bands)
        band->setAccentColour (colour);
}

void MultibandCompressorContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    for (auto& band : bands)
        band->setDimmed (shouldBeDimmed);
}

void MultibandCompressorContainer::mouseDown (const juce::MouseEvent&)
{
    // The bands below the press offer their own thresholds; the display parameter has none.
}

void MultibandCompressorContainer::resized()
{
    UIContainer::resized();
    // Integer division leaves any remainder unused at the right; width 301 gives three bands of
    // 100.
    const int width = getWidth() / bandCount;
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i]->setBounds ((int) i * width, 0, width, getHeight());
}
