#pragma once

#include "gui/extra/PendingValue.h"

#include "engine/parameters/Parameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

// Follows a list of host parameters at once, one slot per parameter. A change, on whichever
// thread made it, only stores the value in its parameter's slot (a fixed array built at attach:
// nothing grows, nothing is locked); the owner takes the changes in its refresh on the message
// thread. Descriptors that are null or name no host parameter keep an empty slot.
class ParameterSlots : private juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterSlots() = default;
    ~ParameterSlots() override;

    // Message thread. Looks every descriptor's host parameter up, listens to each one found and
    // marks its current value as pending. Attaching again first lets go of the former state.
    void attach (juce::AudioProcessorValueTreeState&, const std::vector<Parameter*>& descriptors);
    // Stops listening; the slots stay until the next attach.
    void detach();

    size_t size() const noexcept { return count; }
    juce::AudioProcessorValueTreeState* getState() const noexcept { return state; }
    // The host parameter of slot i; null out of range or when the slot has none.
    juce::RangedAudioParameter* host (size_t index) const noexcept;
    // The value that arrived in slot i since it was last taken (out of range: none).
    std::optional<float> take (size_t index) noexcept;
    // Whether any slot has a value waiting.
    bool anyPending() const noexcept;

private:
    struct Slot
    {
        juce::String identifier;
        juce::RangedAudioParameter* host = nullptr;
        PendingValue value;
    };

    void parameterChanged (const juce::String& identifier, float value) override;

    juce::AudioProcessorValueTreeState* state = nullptr;
    std::unique_ptr<Slot[]> slots;
    size_t count = 0;
};
