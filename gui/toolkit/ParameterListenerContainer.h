#pragma once

#include "gui/toolkit/UIContainer.h"

// A container that follows one host parameter through the state's listener. The listener
// runs on whichever thread changed the parameter (the audio thread for automation): it only
// records the value in atomics (onValueArrived) and the message thread shows it on the
// owner's next timer tick (refresh). A derived container calls detach first in its
// destructor, so no listener call reaches its onValueArrived while its members go.
class ParameterListenerContainer : public UIContainer,
                                   private juce::AudioProcessorValueTreeState::Listener
{
public:
    using UIContainer::UIContainer;
    ~ParameterListenerContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;

protected:
    // Stops listening; waits for a listener call in progress on another thread.
    void detach();
    // Any thread: record the new value; touch no component.
    virtual void onValueArrived (float value) = 0;

    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    std::atomic<bool> pendingUpdate { false };

private:
    void parameterChanged (const juce::String&, float newValue) override { onValueArrived (newValue); }
    juce::String listenedIdentifier;
};
