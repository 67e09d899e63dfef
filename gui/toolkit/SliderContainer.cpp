/*
 * Binds a slider to a host parameter and draws the engine's modulated value over it. attach
 * creates a SliderParameterAttachment that moves the slider with the host, and binds a
 * DisplayValueReader to the same parameter. refresh polls that reader on the timer, copies a
 * changed reading into the look-and-feel and clears the cached paths before repainting.
 * KnobContainer adds a second reader, whose published values drive a fading KnobPulse dot painted
 * over the knob. WaveformKnobContainer turns its first string into a shape name.
 */
#include "gui/toolkit/SliderContainer.h"

#include "gui/toolkit/UIScale.h"

#include <cmath>

void CustomSlider::mouseDown (const juce::MouseEvent& event)
{
    // The press still reaches the container's own mouseDown through UIContainer's child forwarder,
    // which opens the value entry.
    if (event.mods.isRightButtonDown())
        return;
    juce::Slider::mouseDown (event);
}

SliderContainer::SliderContainer (Parameter* parameterToUse, std::string containerName, std::vector<std::string> strings)
    : UIContainer (parameterToUse, std::move (containerName))
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    // No text box: the look-and-feel draws the value text inside the slider.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 78, 30);
    followStyle (lookAndFeel);
    slider.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (slider);
    lookAndFeel.valueTexts = std::move (strings);
    lookAndFeel.parameter = parameterToUse;
}

SliderContainer::~SliderContainer()
{
    // The attachment refers to the slider, so it goes first. The slider is then released from the
    // look it draws with.
    attachment.reset();
    slider.setLookAndFeel (nullptr);
}

void SliderContainer::setParameter (ParameterBase* newParameter)
{
    UIContainer::setParameter (newParameter);
    lookAndFeel.parameter = hostDescriptor();
}

void SliderContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    // When the host has no parameter of that name, no attachment is made and the slider stays
    // unbound.
    if (auto* hostParameter = findHostParameter (state))
        attachment = std::make_unique<juce::SliderParameterAttachment> (*hostParameter, slider, state.undoManager);
    display.bind (state, parameter);
    // Timer refreshes are only needed when there is a display value to poll.
    if (display.isBound())
        refreshOnTimer = true;
}



bool SliderContainer::refreshDisplayValue()
{
    if (! showsDisplayValue || ! display.isBound())
        return false;
    const float value = display.read();
    // An exact comparison. Since lastDisplayValue starts at 0, a first reading of 0 counts as
    // unchanged.
    if (value == lastDisplayValue || ! std::isfinite (value))
        return false;
    lastDisplayValue = value;
    lookAndFeel.modulationActive = display.flag();
    lookAndFeel.modulationValue = value;
    // checkCache only watches the slider value and the bounds, so a change in modulation has to
    // drop the cached paths here.
    lookAndFeel.clearPaths();
    return true;
}

void SliderContainer::refresh()
{
    if (refreshDisplayValue())
        repaint();
}

void SliderContainer::resized()
{
    UIContainer::resized();
    // A knob uses the whole area without margins.
    const bool knob = slider.getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag;
    const float left = knob ? 0.0f : getLeftMargin();
    const float right = knob ? 0.0f : getRightMargin();
    const float top = knob ? 0.0f : getTopMargin();
    const float bottom = knob ? 0.0f : getBottomMargin();
    const float labelHeight = getLabelHeight();

    int w = (int) ((float) getWidth() - (left + right));
    if (compactWidth)
        w = (int) ((float) w - labelHeight + 6.0f);
    const int h = (int) ((float) (int) ((float) getHeight() - (top + bottom)) - labelHeight);
    // Centred horizontally, below the label and the top margin.
    slider.setBounds ((getWidth() - w) / 2, (int) (labelHeight + top), w, h);
}

bool KnobPulse::step (float published)
{
    // A repeat of the same value does not trigger again. A 0 in between resets lastSeen, so the
    // same value can fire again after it.
    const bool trigger = published > 0.0f && published != lastSeen;
    lastSeen = published;
    if (trigger)
    {
        pulse = published;
        return true;
    }
    if (pulse <= 0.0f)
        return false;
    // Each tick removes 0.2 * (1.2 - pulse^4): from 1 the pulse drops to 0.96, then to about 0.89.
    // It fades slowly near the top and faster lower down. The tick that reaches 0 still returns
    // true, so the dot is drawn at its base alpha.
    pulse = std::max (0.0f, pulse - (1.2f - std::pow (pulse, 4.0f)) * 0.2f);
    return true;
}

KnobContainer::KnobContainer (Parameter* parameterToUse, std::string containerName, std::vector<std::string> strings)
    : SliderContainer (parameterToUse, std::move (containerName), std::move (strings))
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
}

void KnobContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    SliderContainer::attach (state);
    if (secondParameter != nullptr)
        secondDisplay.bind (state, secondParameter);
    if (secondDisplay.isBound())
        refreshOnTimer = true;
}

void KnobContainer::refresh()
{
    bool changed = refreshDisplayValue();
    if (secondDisplay.isBound())
        changed = pulse.step (secondDisplay.read()) || changed;
    if (changed)
        repaint();
}

void KnobContainer::paint (juce::Graphics& g)
{
    UIContainer::paint (g);
    if (! secondDisplay.isBound())
        return;
    const auto bounds = slider.getBounds();
    const auto cx = (float) (bounds.getX() + bounds.getWidth() / 2);
    const auto cy = (float) (bounds.getY() + bounds.getHeight() / 2);
    // The same radius as the look's ring, min of the half sizes less two scaled margins.
    const float r = std::min ((float) bounds.getWidth() / 2.0f, (float) bounds.getHeight() / 2.0f) - 2.0f * UIScale::scaledMargin();
    const float d = 0.24f * r;
    // The base alpha is 0.4 and reaches 1 at a pulse of 1.
    const float alpha = juce::jlimit (0.0f, 1.0f, 0.4f + 0.6f * pulse.pulse);
    g.setColour (accentColour.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)));
    // A dot 0.24 r across, in the top-right corner of the square around the ring.
    g.fillEllipse (cx + r - d, cy - r, d, d);
}

WaveformKnobContainer::WaveformKnobContainer (Parameter* parameterToUse, std::string containerName, std::vector<std::string> strings)
    : KnobContainer (parameterToUse, std::move (containerName), {})
{
    lookAndFeel.usesNamedShape = true;
    if (! strings.empty())
        lookAndFeel.shapeName = strings.front();
}
