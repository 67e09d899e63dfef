#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// A parameter whose changes may arrive on any thread (the audio thread for automation) and are
// applied on the editor's timer: the listener stores the plain value and raises the flag, the
// timer takes them. It starts raised, so the first tick applies the value it was made with.
struct WatchedParameter
{
    WatchedParameter (int index, juce::String parameterIdentifier, float initialValue)
        : parameterIndex (index), identifier (std::move (parameterIdentifier)), value (initialValue)
    {
    }

    // Any thread; never allocates or locks.
    void record (float newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        changed.store (true, std::memory_order_release);
    }

    // Message thread: true once for any number of values recorded since the last call.
    bool takeChange() noexcept { return changed.exchange (false, std::memory_order_acquire); }

    float latest() const noexcept { return value.load (std::memory_order_relaxed); }

    const int parameterIndex;
    // Made once, so comparing with a listener's identifier allocates nothing.
    const juce::String identifier;
    std::atomic<float> value;
    std::atomic<bool> changed { true };
};
