/*
 * Finds the host parameter in the state, registers as its listener and pushes the current value
 * once. detach undoes the registration and does nothing when called again.
 */
#include "gui/toolkit/ParameterListenerContainer.h"

ParameterListenerContainer::~ParameterListenerContainer()
{
    detach();
}

void ParameterListenerContainer::detach()
{
    if (state != nullptr)
        state->removeParameterListener (listenedIdentifier, this);
    state = nullptr;
}

void ParameterListenerContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    // When no parameter is found, nothing is registered and state stays null, so detach does
    // nothing.
    hostParameter = findHostParameter (stateToUse);
    if (hostParameter == nullptr)
        return;
    listenedIdentifier = hostParameter->getParameterID();
    stateToUse.addParameterListener (listenedIdentifier, this);
    state = &stateToUse;
    // getValue is normalised; convertFrom0to1 turns it into the same plain value that the listener
    // reports.
    onValueArrived (hostParameter->convertFrom0to1 (hostParameter->getValue()));
}
