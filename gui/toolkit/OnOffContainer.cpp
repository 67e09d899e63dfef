/*
 * Binds a toggle button to one host parameter. Values from the listener are rounded to on or off
 * and shown on the next refresh. A click flips the button at once and writes 1 or 0 through
 * HostParameterAssignment with the state's undo manager.
 */
#include "gui/toolkit/OnOffContainer.h"

#include "gui/toolkit/HostParameterAssignment.h"

#include <cmath>

OnOffContainer::OnOffContainer (Parameter* parameterToUse, std::string containerName, std::vector<std::string> texts)
    : ParameterListenerContainer (parameterToUse, std::move (containerName))
{
    addAndMakeVisible (button);
    if (texts.size() == 2)
    {
        lookAndFeel.onText = texts[0];
        lookAndFeel.offText = texts[1];
    }
    else if (texts.size() == 1)
    {
        lookAndFeel.onText = texts[0];
        lookAndFeel.offText = texts[0];
    }
    followStyle (lookAndFeel);
    button.setLookAndFeel (&lookAndFeel);
    // The timer must call refresh, because onValueArrived only sets flags.
    refreshOnTimer = true;
    button.onClick = [this] { toggle(); };
}

OnOffContainer::~OnOffContainer()
{
    // The listener is stopped first, as the base class requires of derived destructors.
    detach();
    button.setLookAndFeel (nullptr);
}

void OnOffContainer::onValueArrived (float value)
{
    // Any value that rounds to a nonzero integer counts as on: 0.4 is off and 0.6 is on.
    on = std::lround (value) != 0;
    pendingUpdate = true;
}

void OnOffContainer::refresh()
{
    // exchange reads and clears the flag in one step, so a value that arrives during the update
    // sets it again for the next tick.
    if (pendingUpdate.exchange (false))
        button.setToggleState (on.load(), juce::dontSendNotification);
}

void OnOffContainer::toggle()
{
    const bool nowOn = ! on.load();
    on = nowOn;
    button.setToggleState (nowOn, juce::dontSendNotification);
    // Before attach has found a parameter, a click flips only the button.
    if (hostParameter != nullptr)
        HostParameterAssignment::assign (*hostParameter, nowOn ? 1.0f : 0.0f, state->undoManager);
}



void OnOffContainer::resized()
{
    UIContainer::resized();
    button.setBounds (getContentArea());
}
