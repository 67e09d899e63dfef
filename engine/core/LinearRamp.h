#pragma once

#include "engine/core/EngineLimits.h"

#include <atomic>
#include <cstdint>
#include <memory>

// A linear smoother rendered into its own buffer of EngineLimits::maxBlockSize floats. The audio
// thread moves it with setTarget; another thread may publish a target with publish(), which the
// audio thread picks up in startIfChanged.
class LinearRamp
{
public:
    static constexpr std::uint64_t capacity = EngineLimits::maxBlockSize;

    explicit LinearRamp (float initialValue = 0.0f);

    // Heads for x over `length` samples from the value reached; length 0 jumps at once.
    // With `round`, x is rounded to the nearest whole number (halves away from zero).
    void setTarget (float x, std::uint64_t length, bool round) noexcept;

    // Any thread: stores the target for the next startIfChanged.
    void publish (float x) noexcept;
    // Every later publish also counts in `signal`, so an owner of many ramps can tell that none
    // was published to without asking each. Set before the ramp is shared with other threads.
    void countPublicationsIn (std::atomic<std::uint32_t>* signal) noexcept { publications = signal; }

    // Audio thread: starts a ramp to the published target when one arrived since last time.
    // Inline: every parameter's ramp is asked once per render call, and most never move.
    // True when a ramp started.
    bool startIfChanged (std::uint64_t length) noexcept
    {
        if (changeCounter.load (std::memory_order_acquire) == seenCounter)
            return false;
        startPublished (length);
        return true;
    }

    // Renders n samples (n <= capacity) into the buffer and returns it. `changed` is set when
    // the buffer content differs from the previous call's.
    const float* render (std::uint64_t n, bool& changed) noexcept
    {
        if (remaining == 0 && bufferValid && lastLength == n)
            return buffer.get();
        return renderChange (n, changed);
    }

    float getRequested() const noexcept { return requested.load (std::memory_order_relaxed); }
    float getTarget() const noexcept { return target; }
    float getCurrentValue() const noexcept { return target + (float) remaining * step; }
    std::uint64_t getRemaining() const noexcept { return remaining; }
    float* getBuffer() noexcept { return buffer.get(); }
    // True when the last render wrote one value throughout: the ramp was at rest for the block.
    bool holds() const noexcept { return bufferValid; }

private:
    void startPublished (std::uint64_t length) noexcept;
    const float* renderChange (std::uint64_t n, bool& changed) noexcept;

    std::atomic<float> requested;
    float target;
    float step = 0.0f;
    std::uint64_t remaining = 0;
    std::atomic<std::uint32_t> changeCounter { 0 };
    std::uint32_t seenCounter = 0;
    std::atomic<std::uint32_t>* publications = nullptr;
    bool bufferValid = false;
    std::uint64_t lastLength = 0;
    std::unique_ptr<float[]> buffer;
};
