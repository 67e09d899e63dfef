/*
 * Keeps one pending value per descriptor, filled by the state's listener callback and emptied by
 * the owner through take. attach rebuilds the slot array and registers listeners. detach
 * unregisters them but keeps the slots, so host and take stay usable until the next attach.
 */
#include "gui/extra/ParameterSlots.h"

#include "gui/extra/HostParameterAccess.h"

ParameterSlots::~ParameterSlots()
{
    detach();
}

void ParameterSlots::attach (juce::AudioProcessorValueTreeState& stateToUse, const std::vector<Parameter*>& descriptors)
{
    // Detaching first removes the listeners on the old state before the slot array they look up is
    // replaced.
    detach();
    count = descriptors.size();
    slots = std::make_unique<Slot[]> (count);
    for (size_t i = 0; i < count; ++i)
    {
        auto& slot = slots[i];
        slot.host = HostParameterAccess::find (&stateToUse, descriptors[i]);
        if (slot.host == nullptr)
            continue;
        slot.identifier = slot.host->getParameterID();
        slot.value.store (HostParameterAccess::plainValue (slot.host));
    }
    // Listeners are added only after every slot is filled, so a callback finds the array complete.
    state = &stateToUse;
    // The same identifier twice is listened to once; its change reaches the first slot.
    for (size_t i = 0; i < count; ++i)
        if (slots[i].host != nullptr)
            state->addParameterListener (slots[i].identifier, this);
}

void ParameterSlots::detach()
{
    if (state == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
        if (slots[i].host != nullptr)
            state->removeParameterListener (slots[i].identifier, this);
    state = nullptr;
}

juce::RangedAudioParameter* ParameterSlots::host (size_t index) const noexcept
{
    return index < count ? slots[index].host : nullptr;
}

std::optional<float> ParameterSlots::take (size_t index) noexcept
{
    return index < count ? slots[index].value.take() : std::nullopt;
}

bool ParameterSlots::anyPending() const noexcept
{
    for (size_t i = 0; i < count; ++i)
        if (slots[i].value.isPending())
            return true;
    return false;
}

void ParameterSlots::parameterChanged (const juce::String& identifier, float value)
{
    // The search is linear in the slot count, and an identifier that no slot holds is ignored.
    for (size_t i = 0; i < count; ++i)
    {
        if (slots[i].host != nullptr && slots[i].identifier == identifier)
        {
            slots[i].value.store (value);
            return;
        }
    }
}
