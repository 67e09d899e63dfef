/*
 * Connects two frequency host parameters to a bar with two thumbs laid out on the note scale. The
 * container listens to the state from attach on and forwards each change to the view, which stores
 * the thumb position atomically and raises a dirty flag; the timer-driven refresh repaints only
 * when that flag was raised. A left press begins one host action and drag gesture, copies the
 * drawn positions into DoubleSliderThumbs to choose what moves, and every drag step writes the
 * moved positions back as frequencies until mouseUp ends the gesture. A right press on the
 * container instead asks the delegate for an editor over both descriptors.
 */
#include "gui/extra/DoubleSliderContainer.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/Rounding.h"
#include "gui/toolkit/NoteScaleAxis.h"
#include "gui/toolkit/UIScale.h"

#include <bit>
#include <cmath>
#include <cstdint>

void setFrequencyFromNormalisedPosition (float position, juce::RangedAudioParameter* parameter, const XYAxis& axis, DragGesture& drag)
{
    HostParameterAccess::assignWithinAction (parameter, frequencyFromNormalisedPosition (position, axis), drag);
}

void DoubleSliderThumbs::press (float x)
{
    pressPosition = x;
    const float d1 = std::abs (x - positions[0]), d2 = std::abs (x - positions[1]);
    // Example: thumbs at 0.2 and 0.6, press at 0.4 gives d1 = d2 = 0.2, both above 0.05, so both
    // move; a press at 0.22 fails the 0.05 test and takes the first; a press at 0.1 lies outside
    // and takes the nearer, the first.
    if (positions[0] < x && x < positions[1] && d1 > 0.05f && d2 > 0.05f)
    {
        // The starting positions are kept so each step offsets from the press rather than from the
        // previous step, which keeps clamping at an end from accumulating.
        saved = positions;
        active = both;
    }
    else
    {
        // On equal distances d1 < d2 is false, so the second thumb wins.
        active = d1 < d2 ? first : second;
    }
}

void DoubleSliderThumbs::dragTo (float x)
{
    switch (active)
    {
        // Nothing keeps the first thumb below the second, so a single thumb can be dragged past
        // the other.
        case first: positions[0] = x; break;
        case second: positions[1] = x; break;
        case both:
        {
            // Example: saved 0.2 and 0.6, press at 0.4, drag to 0.9: delta is -0.5, giving 0.7 and
            // 1.1 clamped to 1.0, so the band shrinks from 0.4 to 0.3.
            const float delta = pressPosition - x;
            positions[0] = juce::jlimit (0.0f, 1.0f, saved[0] - delta);
            positions[1] = juce::jlimit (0.0f, 1.0f, saved[1] - delta);
            break;
        }
        case none: break;
    }
}

juce::String DoubleSliderView::readoutText (float frequency)
{
    return juce::String (roundHalfAwayFromZero (frequency)) + " Hz";
}

DoubleSliderView::DoubleSliderView()
{
    firstValueLabel.setJustificationType (juce::Justification::left);
    secondValueLabel.setJustificationType (juce::Justification::right);
    for (auto* label : { &firstValueLabel, &secondValueLabel })
    {
        // The readouts cover the whole view, so they must let presses through to it.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
}

DoubleSliderView::~DoubleSliderView() = default;

void DoubleSliderView::parameterValueChanged (const juce::String& identifier, float value)
{
    // Compared as C strings: the audio thread may run this and must not allocate a juce::String.
    if (identifier == firstAxis.identifier.c_str())
        positions[0] = frequencyToNormalisedPosition (value, firstAxis);
    else if (identifier == secondAxis.identifier.c_str())
        positions[1] = frequencyToNormalisedPosition (value, secondAxis);
    // Raised even for an identifier neither axis names, which only costs one extra repaint.
    dirty = true;
}

void DoubleSliderView::refresh()
{
    // Reading and clearing in one step keeps a change that lands between a check and a clear from
    // being lost.
    if (dirty.exchange (false))
        repaint();
}

void DoubleSliderView::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    HostParameterAccess::beginAction (state);
    drag.start();
    // The max keeps a zero width from dividing by zero; x can leave 0..1 once the mouse is outside
    // the view.
    const float x = event.position.x / (float) std::max (1, getWidth());
    // Thumbs start from the last published values, so a press after a host change acts on where
    // the thumbs are drawn.
    thumbs.positions = { positions[0].load(), positions[1].load() };
    thumbs.press (x);
    // The press itself is a step: a single thumb jumps to x at once, while both thumbs get a zero
    // offset and are rewritten unchanged.
    dragStep (x);
}

void DoubleSliderView::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        dragStep (event.position.x / (float) std::max (1, getWidth()));
}

void DoubleSliderView::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        dragStep (event.position.x / (float) std::max (1, getWidth()));
    thumbs.active = DoubleSliderThumbs::none;
    drag.end();
}

void DoubleSliderView::dragStep (float x)
{
    if (thumbs.active == DoubleSliderThumbs::none)
        return;
    thumbs.dragTo (x);
    const bool movesFirst = thumbs.active != DoubleSliderThumbs::second;
    const bool movesSecond = thumbs.active != DoubleSliderThumbs::first;
    if (movesFirst)
    {
        // The view's own position is set before the host write so the thumb is drawn under the
        // mouse without waiting for the listener.
        positions[0] = thumbs.positions[0];
        setFrequencyFromNormalisedPosition (thumbs.positions[0], firstHostParameter, firstAxis, drag);
    }
    if (movesSecond)
    {
        positions[1] = thumbs.positions[1];
        setFrequencyFromNormalisedPosition (thumbs.positions[1], secondHostParameter, secondAxis, drag);
    }
}

void DoubleSliderView::resized()
{
    for (auto* label : { &firstValueLabel, &secondValueLabel })
    {
        label->setBounds (getLocalBounds());
        label->setFont (getUIFont());
    }
}

void DoubleSliderView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const float x1 = w * positions[0], x2 = w * positions[1];

    g.setColour (segmentColours[0]);
    g.fillRect (0.0f, 0.0f, x1, h);
    // Dimming shows the middle segment at about 30% opacity.
    g.setColour (dimmed ? segmentColours[1].withAlpha ((juce::uint8) 0x4c) : segmentColours[1]);
    // The max keeps the middle segment from getting a negative width when the thumbs have crossed.
    g.fillRect (x1, 0.0f, std::max (x2 - x1, 0.0f), h);
    g.setColour (segmentColours[2]);
    g.fillRect (x2, 0.0f, w - x2, h);

    g.setColour (juce::Colours::white);
    for (float thumb : { x1, x2 })
        g.fillRoundedRectangle (thumb - 2.0f, 0.15f * h, 4.0f, 0.7f * h, 1.6f);
    g.drawRect (getLocalBounds().toFloat(), getScaledHalfLineThickness());

    const auto text = [] (const juce::RangedAudioParameter* parameter) {
        // Readouts show the host parameter's current plain value, not the thumb position; before
        // attach they are empty.
        return parameter != nullptr ? readoutText (HostParameterAccess::plainValue (parameter)) : juce::String();
    };
    firstValueLabel.setText (text (firstHostParameter), juce::dontSendNotification);
    secondValueLabel.setText (text (secondHostParameter), juce::dontSendNotification);
}

DoubleSliderContainer::DoubleSliderContainer (Parameter* first, Parameter* second, std::string containerName,
                                              std::vector<float> colours)
    : UIContainer (first, std::move (containerName))
{
    refreshOnTimer = true;
    addAndMakeVisible (view);
    view.firstParameter = first;
    view.secondParameter = second;
    if (first != nullptr)
        view.firstAxis = { first->minimum, first->maximum, first->name };
    if (second != nullptr)
        view.secondAxis = { second->minimum, second->maximum, second->name };
    // The numbers carry colours as their bit patterns, not as converted values.
    for (size_t i = 0; i < std::min (colours.size(), view.segmentColours.size()); ++i)
        view.segmentColours[i] = juce::Colour (std::bit_cast<std::uint32_t> (colours[i]));
}

DoubleSliderContainer::~DoubleSliderContainer()
{
    // Without attach no listener was ever added.
    if (view.state == nullptr)
        return;
    for (const auto* host : { view.firstHostParameter, view.secondHostParameter })
        if (host != nullptr)
            view.state->removeParameterListener (host->getParameterID(), this);
}

void DoubleSliderContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    view.firstHostParameter = HostParameterAccess::find (&stateToUse, view.firstParameter);
    view.secondHostParameter = HostParameterAccess::find (&stateToUse, view.secondParameter);
    view.state = &stateToUse;
    for (const auto* host : { view.firstHostParameter, view.secondHostParameter })
        if (host != nullptr)
        {
            stateToUse.addParameterListener (host->getParameterID(), this);
            // One call with the current value places each thumb before the first change arrives.
            parameterChanged (host->getParameterID(), HostParameterAccess::plainValue (host));
        }
}

void DoubleSliderContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    view.dimmed = shouldBeDimmed;
}

void DoubleSliderContainer::resized()
{
    UIContainer::resized();
    view.setBounds (getContentArea());
}

void DoubleSliderContainer::mouseDown (const juce::MouseEvent& event)
{
    // Left presses belong to the view's drag; without a delegate there is nowhere to show an
    // editor.
    if (! event.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    for (auto* descriptor : { view.firstParameter, view.secondParameter })
        if (descriptor != nullptr)
            entries.emplace_back (toSpacedWords (descriptor->name), descriptor);
    if (! entries.empty())
        delegate->showControlEditor (std::move (entries));
}
