/*
 * Draws the combined response of a low-pass and a high-pass filter on a log-frequency, decibel
 * grid. Each enabled filter has a handle that a drag moves in frequency and resonance, with text
 * readouts and optional on/off switches. Paths are built lazily: resizing, hover changes, listener
 * calls and live-value changes only clear paths or set needsUpdate. The container's timer calls
 * updateIfChanged to repaint, and paint rebuilds everything through recompute when the response
 * path is empty. needsUpdate is exchanged atomically because setParameterValue may run on another
 * thread.
 */
#include "gui/extra/DoubleFilterView.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/Rounding.h"
#include "gui/toolkit/FilterView.h"
#include "gui/toolkit/UIScale.h"

#include "engine/blocks/BiquadCoefficients.h"
#include "engine/core/NoteConversion.h"

#include <cmath>
#include <cstdio>

namespace
{
    // The live values' slots: frequency, resonance and gain of filter 1, then of filter 2.
    constexpr int liveSlot (int filter, int member) { return 3 * filter + member; }

    // Rounds before testing: 0.4 is off, while 0.5 and -0.5 are on.
    bool isOn (float value) { return roundHalfAwayFromZero (value) != 0; }

    // Clears all three label fields, so the switch shows no label and keeps no height for one.
    void hideLabel (UIContainer& container)
    {
        container.labelShown = false;
        container.currentLabelHeight = 0.0f;
        container.label.setVisible (false);
    }

    std::unique_ptr<OnOffContainer> makeSwitch (Parameter* onOff, const char* text)
    {
        if (onOff == nullptr)
            return nullptr;
        auto button = std::make_unique<OnOffContainer> (onOff, "", std::vector<std::string> { text, text });
        button->marginLeft = button->marginRight = button->marginTop = button->marginBottom = false;
        hideLabel (*button);
        button->resized();
        return button;
    }
}

float DoubleFilterView::frequencyAt (float position)
{
    // Position 0 gives lowestFrequency, and each further 1/octaveCount of the position doubles it;
    // positionOfFrequency is the exact inverse.
    return lowestFrequency * std::exp2 (octaveCount * position);
}

float DoubleFilterView::positionOfFrequency (float frequency)
{
    return std::log2 (frequency / lowestFrequency) / octaveCount;
}

float DoubleFilterView::decibelsAt (float position)
{
    // Position 0 gives -decibelRange, 0.5 gives 0 dB and 1 gives +decibelRange; positionOfDecibels
    // inverts it.
    return (2.0f * position - 1.0f) * decibelRange;
}

float DoubleFilterView::positionOfDecibels (float decibels)
{
    return (decibels + decibelRange) / (2.0f * decibelRange);
}

juce::Path DoubleFilterView::computeResponsePath (float width, float height, const std::array<Settings, 2>& filters)
{
    constexpr int types[] = { BiquadType::lowPass, BiquadType::highPass };
    std::array<BiquadCoefficients, 2> sections;
    for (size_t i = 0; i < 2; ++i)
    {
        // A fixed 44100 Hz rate, matching the division by 22050 passed to magnitudeAt below.
        sections[i].sampleRate = 44100.0f;
        // Frequency and resonance are clamped to the drawn ranges, the same limits that the
        // handles and readouts use.
        computeBiquadCoefficients (sections[i], juce::jlimit (lowestFrequency, highestDrawnFrequency, filters[i].frequency),
                                   juce::jlimit (-decibelRange, decibelRange, filters[i].resonance), filters[i].gain,
                                   types[i]);
    }

    juce::Path path;
    path.startNewSubPath (0.0f, height);
    // One point per pixel column, starting at the bottom-left corner; the path is closed along the
    // bottom edge so it can be filled.
    for (int column = 0; (float) column < width; ++column)
    {
        const float f = juce::jlimit (lowestFrequency, highestDrawnFrequency, frequencyAt ((float) column / width));
        double magnitude = 1.0;
        for (size_t i = 0; i < 2; ++i)
            if (filters[i].enabled)
                magnitude *= sections[i].magnitudeAt (f / 22050.0);
        // A response with no level at all (or none to speak of) sits on the bottom edge.
        const float decibels = magnitude > 0.0 && std::isfinite (magnitude)
                                   ? juce::jlimit (-decibelRange, decibelRange, (float) (20.0 * std::log10 (magnitude)))
                                   : -decibelRange;
        // For example, magnitude 0.5 gives about -6.02 dB, which positionOfDecibels maps to a y
        // measured down from the top.
        path.lineTo ((float) column, height * (1.0f - positionOfDecibels (decibels)));
    }
    path.lineTo (width, height);
    path.closeSubPath();
    return path;
}

juce::String DoubleFilterView::readoutText (float frequency, float resonance)
{
    char text[64];
    // For example, 1234.6 Hz and 3.27 dB give "1235 Hz" and "3.3 dB" on two lines.
    std::snprintf (text, sizeof (text), "%.0f Hz\n%.1f dB", (double) frequency, (double) resonance);
    return text;
}

int DoubleFilterView::chooseHandle (const std::array<bool, 2>& enabled, juce::Point<float> mouse,
                                    const std::array<juce::Point<float>, 2>& handles)
{
    // A tie in distance goes to index 1.
    if (enabled[0] && enabled[1])
        return mouse.getDistanceSquaredFrom (handles[1]) <= mouse.getDistanceSquaredFrom (handles[0]) ? 1 : 0;
    // With one filter enabled, its handle is chosen wherever the press lands; with none enabled,
    // -1 means no drag.
    if (enabled[0])
        return 0;
    return enabled[1] ? 1 : -1;
}

DoubleFilterView::DoubleFilterView (const Group& lowPass, const Group& highPass)
{
    // The order is cutoff, resonance, gain and switch, first for the low-pass and then for the
    // high-pass. axes is filled only for non-null descriptors, and its identifiers are what the
    // listeners and the switch checks compare against.
    descriptors = { lowPass.cutoff, lowPass.resonance, lowPass.gain, lowPass.onSwitch,
                    highPass.cutoff, highPass.resonance, highPass.gain, highPass.onSwitch };
    for (size_t i = 0; i < descriptors.size(); ++i)
        if (descriptors[i] != nullptr)
            axes[i] = { descriptors[i]->minimum, descriptors[i]->maximum, descriptors[i]->name };

    lowPassReadout.setJustificationType (juce::Justification::right);
    highPassReadout.setJustificationType (juce::Justification::left);
    for (auto* readout : { &lowPassReadout, &highPassReadout })
    {
        // The readouts let presses through to the view underneath.
        readout->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*readout);
    }

    highPassButton = makeSwitch (highPass.onSwitch, "HP");
    lowPassButton = makeSwitch (lowPass.onSwitch, "LP");
    for (auto* button : { highPassButton.get(), lowPassButton.get() })
        if (button != nullptr)
            addAndMakeVisible (*button);
    setColours (colour);
}

DoubleFilterView::~DoubleFilterView() = default;

void DoubleFilterView::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    for (size_t i = 0; i < descriptors.size(); ++i)
        parameters[i] = HostParameterAccess::find (&stateToUse, descriptors[i]);
    for (auto* button : { lowPassButton.get(), highPassButton.get() })
        if (button != nullptr)
            button->attach (stateToUse);
    state = &stateToUse;

    // One rule for the switches, here and on every change: on when the value rounds to non-zero.
    for (int filter = 0; filter < 2; ++filter)
    {
        const auto* onOff = parameters[(size_t) slot (filter, onSwitch)];
        // A filter without a switch parameter counts as disabled, so it has no handle and
        // contributes no factor to the response.
        filterEnabled[(size_t) filter] = onOff != nullptr && isOn (HostParameterAccess::plainValue (onOff));
    }

    for (int filter = 0; filter < 2; ++filter)
        for (int member = 0; member < 3; ++member)
            liveValues[(size_t) liveSlot (filter, member)].bind (stateToUse, descriptors[(size_t) slot (filter, (Member) member)]);
    // Sets needsUpdate instead of repainting at once, so the next tick draws with the parameters
    // just found.
    needsUpdate = true;
}

void DoubleFilterView::setParameterValue (const juce::String& identifier, float value)
{
    // Compared as C strings: the audio thread may run this and must not allocate a juce::String.
    for (int filter = 0; filter < 2; ++filter)
    {
        const auto index = (size_t) slot (filter, onSwitch);
        // Only the switch identifiers change filterEnabled, but every identifier sets needsUpdate
        // below, since cutoff, resonance and gain changes reshape the curve too.
        if (descriptors[index] != nullptr && identifier == axes[index].identifier.c_str())
            filterEnabled[(size_t) filter] = isOn (value);
    }
    needsUpdate = true;
}

void DoubleFilterView::updateIfChanged()
{
    for (auto& live : liveValues)
        if (live.isBound() && live.pull())
        {
            liveResponsePath.clear();
            needsUpdate = true;
        }
    // exchange reads and clears the flag in one step, so a set from the listener between the read
    // and the clear is not lost. Clearing responsePath makes paint call recompute.
    if (needsUpdate.exchange (false))
    {
        responsePath.clear();
        repaint();
    }
}

void DoubleFilterView::setColours (juce::Colour newColour)
{
    colour = newColour;
    const auto shade = [newColour] (auto channel) {
        return juce::Colour ((juce::uint8) channel (newColour.getRed()), (juce::uint8) channel (newColour.getGreen()),
                             (juce::uint8) channel (newColour.getBlue()), newColour.getAlpha());
    };
    // Darker scales each channel by 5/6 towards 0, and lighter by 5/6 towards 255; a channel of
    // 100 becomes 83 and 125. Alpha is kept.
    darkerColour = shade ([] (juce::uint8 c) { return (int) ((float) c * 0.8333333f); });
    lighterColour = shade ([] (juce::uint8 c) { return (int) (255.0f - (255.0f - (float) c) * 0.8333333f); });
    // The high-pass switch takes the darker shade and the low-pass switch the lighter one,
    // matching the handle colours in paint.
    if (highPassButton != nullptr)
        highPassButton->setAccentColour (darkerColour);
    if (lowPassButton != nullptr)
        lowPassButton->setAccentColour (lighterColour);
}

float DoubleFilterView::plainValue (int index) const
{
    return HostParameterAccess::plainValue (parameters[(size_t) index]);
}

DoubleFilterView::Settings DoubleFilterView::settingsFor (int filter) const
{
    return { plainValue (slot (filter, frequency)), plainValue (slot (filter, resonance)), plainValue (slot (filter, gain)),
             isEnabled (filter) };
}

juce::Point<float> DoubleFilterView::handleCentre (int filter) const
{
    const auto settings = settingsFor (filter);
    return { (float) getWidth() * positionOfFrequency (settings.frequency),
             (float) getHeight() * (1.0f - positionOfDecibels (settings.resonance)) };
}

void DoubleFilterView::updateReadouts (const std::array<Settings, 2>& filters)
{
    const std::array<juce::Label*, 2> readouts { &lowPassReadout, &highPassReadout };
    for (size_t i = 0; i < 2; ++i)
    {
        readouts[i]->setColour (juce::Label::textColourId,
                                filters[i].enabled && ! dimmed ? juce::Colours::white : juce::Colour (0xff808080));
        const float shownFrequency = juce::jlimit (lowestFrequency, highestDrawnFrequency, filters[i].frequency);
        const float shownResonance = juce::jlimit (-decibelRange, decibelRange, filters[i].resonance);
        readouts[i]->setText (readoutText (shownFrequency, shownResonance), juce::dontSendNotification);
    }
}

void DoubleFilterView::recompute()
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const std::array<Settings, 2> filters { settingsFor (0), settingsFor (1) };
    updateReadouts (filters);

    // The handle diameter is six line thicknesses. Hovering enlarges it by 15 percent: on the
    // handle nearer the mouse when both filters are on, or on the only handle shown.
    const float size = 6.0f * getScaledLineThickness();
    const bool both = filters[0].enabled && filters[1].enabled;
    for (int filter = 0; filter < 2; ++filter)
    {
        auto& handle = handlePaths[(size_t) filter];
        handle.clear();
        if (! filters[(size_t) filter].enabled)
            continue;
        const bool nearer = (filter == 0) == nearerHandleIsFirst;
        const float diameter = hovered && (! both || nearer) ? 1.15f * size : size;
        const float fx = juce::jlimit (lowestFrequency, highestDrawnFrequency, filters[(size_t) filter].frequency);
        const float r = juce::jlimit (-decibelRange, decibelRange, filters[(size_t) filter].resonance);
        const juce::Point<float> centre (width * positionOfFrequency (fx), height * (1.0f - positionOfDecibels (r)));
        handle.addEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }

    responsePath = computeResponsePath (width, height, filters);
    // The live curve is built only when the view is not dimmed and index 0's live frequency is
    // bound. It keeps the enabled flags from the parameter settings.
    if (! dimmed && liveValues[(size_t) liveSlot (0, frequency)].isBound())
    {
        auto live = filters;
        for (size_t i = 0; i < 2; ++i)
        {
            // Live frequencies are published as notes and converted to hertz here; resonance and
            // gain are used as published.
            live[i].frequency = noteToFrequency (liveValues[(size_t) liveSlot ((int) i, frequency)][0]);
            live[i].resonance = liveValues[(size_t) liveSlot ((int) i, resonance)][0];
            live[i].gain = liveValues[(size_t) liveSlot ((int) i, gain)][0];
        }
        liveResponsePath = computeResponsePath (width, height, live);
    }
}

void DoubleFilterView::paint (juce::Graphics& g)
{
    // resized and updateIfChanged clear this path, so paint recomputes the handles, the readouts
    // and both curves at the current size.
    if (responsePath.isEmpty())
        recompute();

    const auto white = dimmed ? juce::Colours::white.withAlpha ((juce::uint8) 0x66) : juce::Colours::white;
    // The live curve is drawn only while it exists and the view is not dimmed.
    const bool showsLive = ! dimmed && liveValues[(size_t) liveSlot (0, frequency)].isBound() && ! liveResponsePath.isEmpty();
    // With both filters off, or with the view dimmed, the response is drawn as inactive.
    const bool active = (isEnabled (0) || isEnabled (1)) && ! dimmed;
    FilterView::paintResponses (g, (float) getHeight(), responsePath, showsLive ? &liveResponsePath : nullptr, colour, active, white);

    const juce::PathStrokeType stroke (getScaledLineThickness());

    const juce::Colour shades[] = { lighterColour, darkerColour };
    for (size_t i = 0; i < 2; ++i)
    {
        g.setColour (shades[i]);
        g.fillPath (handlePaths[i]);
        g.setColour (white);
        g.strokePath (handlePaths[i], stroke);
    }
    g.drawRect (getLocalBounds().toFloat(), getScaledHalfLineThickness());
}

void DoubleFilterView::resized()
{
    // Forces a recompute at the new size on the next paint.
    responsePath.clear();
    const float a = getUIFont().getHeight();
    const float m = getScaledDoubleMargin();
    const auto w = (float) getWidth();
    const auto place = [] (juce::Component& component, float x, float y, float width, float height) {
        component.setBounds ((int) x, (int) y, (int) width, (int) height);
    };
    // With switches, they take the top row (high-pass on the left, low-pass on the right) and the
    // two-line readouts sit under them. Without switches, the readouts take the top row.
    if (lowPassButton != nullptr || highPassButton != nullptr)
    {
        if (highPassButton != nullptr)
            place (*highPassButton, m, m, 2.5f * a, a);
        if (lowPassButton != nullptr)
            place (*lowPassButton, w - 2.5f * a - m, m, 2.5f * a, a);
        place (highPassReadout, m, m + a, 5.0f * a, 2.0f * a);
        place (lowPassReadout, w - 5.0f * a - m, m + a, 5.0f * a, 2.0f * a);
    }
    else
    {
        place (highPassReadout, m, m, 2.5f * a, a);
        place (lowPassReadout, w - 2.5f * a - m, m, 2.5f * a, a);
    }
    for (auto* readout : { &lowPassReadout, &highPassReadout })
        readout->setFont (getUIFont().withHeight (0.8f * a));
}

void DoubleFilterView::mouseEnter (const juce::MouseEvent& event)
{
    hovered = true;
    mousePosition = event.position;
    // Hover changes only flag an update; the enlarged handle appears at the next tick.
    needsUpdate = true;
}

void DoubleFilterView::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    needsUpdate = true;
}

void DoubleFilterView::mouseMove (const juce::MouseEvent& event)
{
    mousePosition = event.position;
    const float d1 = mousePosition.getDistanceSquaredFrom (handleCentre (0));
    const float d2 = mousePosition.getDistanceSquaredFrom (handleCentre (1));
    const bool first = d1 < d2;
    // Flags an update only when the nearer handle changes, not on every move; a tie counts as the
    // second handle, as in chooseHandle.
    if (first != nearerHandleIsFirst)
    {
        nearerHandleIsFirst = first;
        needsUpdate = true;
    }
}

void DoubleFilterView::mouseDown (const juce::MouseEvent& event)
{
    // Right presses and events reported for another component are ignored.
    if (event.mods.isRightButtonDown() || event.eventComponent != this)
        return;
    HostParameterAccess::beginAction (state);
    drag.start();
    // With no enabled filter, activeHandle is -1 and dragging stays false, yet the action and
    // gesture are still opened here and ended on release.
    activeHandle = chooseHandle ({ isEnabled (0), isEnabled (1) }, event.position, { handleCentre (0), handleCentre (1) });
    dragging = activeHandle >= 0;
    // The first step moves the chosen handle straight to the press point.
    dragStep (event);
}

void DoubleFilterView::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        dragStep (event);
}

void DoubleFilterView::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    drag.end();
}

void DoubleFilterView::dragStep (const juce::MouseEvent& event)
{
    if (! dragging)
        return;
    // At least 1 pixel each way, so the divisions below never divide by zero.
    const auto width = (float) std::max (1, getWidth()), height = (float) std::max (1, getHeight());
    const float px = juce::jlimit (0.0f, 1.0f, event.position.x / width);
    // Flipped because y grows downwards; for example y = 25 in a height of 100 gives 0.75, which
    // is +decibelRange / 2.
    const float py = juce::jlimit (0.0f, 1.0f, 1.0f - event.position.y / height);
    // The same axes the handle is drawn on: each parameter's own range only limits the value.
    const std::pair<int, float> writes[] = { { slot (activeHandle, frequency), frequencyAt (px) },
                                             { slot (activeHandle, resonance), decibelsAt (py) } };
    // Only frequency and resonance are written, so gain keeps its value.
    for (const auto& [index, value] : writes)
        HostParameterAccess::assignWithinAction (parameters[(size_t) index], value, drag);
    // The writes come back through the listener; the curves follow at the next tick.
    repaint();
}
