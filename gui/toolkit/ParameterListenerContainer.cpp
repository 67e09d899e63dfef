#include "gui/toolkit/ParameterListenerContainer.h"

ParameterListenerContainer::~ParameterListenerContainer()
{
    if (state != nullptr)
        state->removeParameterListener (listenedIdentifier, this);
}

void ParameterListenerContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    hostParameter = findHostParameter (stateToUse);
    if (hostParameter == nullptr)
        return;
    listenedIdentifier = hostParameter->getParameterID();
    stateToUse.addParameterListener (listenedIdentifier, this);
    state = &stateToUse;
    onValueArrived (hostParameter->convertFrom0to1 (hostParameter->getValue()));
}
