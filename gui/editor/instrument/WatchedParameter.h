#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// A parameter whose changes may arrive on any thread (the audio thread for automation) and are
// applied on the editor's timer. The listener only raises the flag; the timer takes it and reads
// the value then, from the parameter state's own atomic value, so it always applies the latest
// value and never one a slower thread left behind. The flag starts raised, so the first
// application shows the value the parameter has.
struct WatchedParameter
{
    WatchedParameter (juce::String parameterIdentifier, const std::atomic<float>* stateValue)
        : identifier (std::move (parameterIdentifier)), hostValue (stateValue)
    {
    }

    // Any thread; never allocates or locks.
    void markChanged() noexcept { changed.store (true, std::memory_order_release); }

    // Message thread: true once for any number of changes since the last call.
    bool takeChange() noexcept { return changed.exchange (false, std::memory_order_acq_rel); }

    // The parameter's plain value now; 0 for a parameter the state does not have.
    float latest() const noexcept { return hostValue != nullptr ? hostValue->load (std::memory_order_relaxed) : 0.0f; }

    // Made once, so comparing with a listener's identifier allocates nothing.
    const juce::String identifier;
    const std::atomic<float>* const hostValue;
    std::atomic<bool> changed { true };
};
