/*
 * Sets up the MIDI pad's view defaults and its optional hold switch. When a hold parameter exists,
 * the container builds an OnOffContainer for it, listens to that parameter after attach, and
 * passes changes through `pendingHold`. refresh then applies them to the view with setHold.
 * Colour, dimming and layout are forwarded to the switch, and the switch is placed in the pad's
 * bottom-right corner after the base layout.
 */
#include "gui/extra/XYMidiContainer.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/Rounding.h"

XYMidiView::XYMidiView()
{
    // The view rests at the centre and starts there, with hold on.
    showOnlyWhileDragging = false;
    positionWash = false;
    hold = true;
    restX = 0.5f;
    restY = 0.5f;
    x = 0.5f;
    y = 0.5f;
}

XYMidiContainer::XYMidiContainer (Parameter* xParameter, Parameter* yParameter, Parameter* holdParameter,
                                  std::string containerName)
    : XYControlContainer<XYMidiView> (xParameter, yParameter, containerName)
{
    // Refresh is requested on the timer so that a stored hold change reaches the view.
    refreshOnTimer = true;
    // Without a hold parameter no switch or listener is made, and the view keeps hold = true.
    if (holdParameter == nullptr)
        return;
    holdIdentifier = juce::String (holdParameter->name);
    holdContainer = std::make_unique<OnOffContainer> (holdParameter, std::move (containerName),
                                                      std::vector<std::string> { "HOLD", "HOLD" });
    // The switch draws no label and takes no height for one; resized lays it out again without the
    // label.
    holdContainer->labelShown = false;
    holdContainer->currentLabelHeight = 0.0f;
    holdContainer->label.setVisible (false);
    holdContainer->resized();
    addAndMakeVisible (*holdContainer);
}

XYMidiContainer::~XYMidiContainer()
{
    // The listener exists only when a switch was made, matching attach.
    if (holdContainer != nullptr && state != nullptr)
        state->removeParameterListener (holdIdentifier, this);
}

bool XYMidiContainer::holdsAt (float value)
{
    // Example: 0.5 rounds to 1 and holds; 0.4 rounds to 0 and does not.
    return roundHalfAwayFromZero (value) != 0;
}

void XYMidiContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    XYControlContainer<XYMidiView>::attach (stateToUse);
    if (holdContainer == nullptr)
        return;
    holdContainer->attach (stateToUse);
    stateToUse.addParameterListener (holdIdentifier, this);
    // Opening the editor shows the hold state as it is; it never moves the pad or its
    // parameters, which would change a preset just by looking at it.
    if (const auto* hold = HostParameterAccess::find (&stateToUse, holdIdentifier))
        view.hold = holdsAt (hold->getValue());
}

void XYMidiContainer::parameterChanged (const juce::String& identifier, float value)
{
    // Only stored here, because this can run off the message thread. Every change is still passed
    // to the base below for X and Y.
    if (holdContainer != nullptr && identifier == holdIdentifier)
        pendingHold.store (value);
    XYControlContainer<XYMidiView>::parameterChanged (identifier, value);
}

void XYMidiContainer::refresh()
{
    // take() hands over a stored value once, so each change is applied a single time.
    if (const auto hold = pendingHold.take())
        view.setHold (holdsAt (*hold));
    view.refresh();
    if (holdContainer != nullptr)
        holdContainer->refresh();
}

void XYMidiContainer::setAccentColour (juce::Colour colour)
{
    XYControlContainer<XYMidiView>::setAccentColour (colour);
    if (holdContainer != nullptr)
        holdContainer->setAccentColour (colour);
}

void XYMidiContainer::setDimmed (bool shouldBeDimmed)
{
    XYControlContainer<XYMidiView>::setDimmed (shouldBeDimmed);
    if (holdContainer != nullptr)
        holdContainer->setDimmed (shouldBeDimmed);
}

juce::Rectangle<int> XYMidiContainer::holdSwitchBounds() const
{
    const float left = getLeftMargin(), top = getTopMargin();
    const float width = (float) getWidth() - left - getRightMargin();
    const float height = (float) getHeight() - currentLabelHeight - top - getBottomMargin();
    // Example: left 10, top 5, no label, and a pad area of 200 × 100 give a switch of 20 × 15 at
    // (190, 90).
    return { (int) (left + width - 0.1f * width), (int) (top + currentLabelHeight + height - 0.15f * height),
             (int) (0.1f * width), (int) (0.15f * height) };
}

void XYMidiContainer::resized()
{
    XYControlContainer<XYMidiView>::resized();
    // Placed after the base layout so that the margins and label height are current.
    if (holdContainer != nullptr)
        holdContainer->setBounds (holdSwitchBounds());
}
