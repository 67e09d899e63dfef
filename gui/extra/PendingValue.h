#pragma once

#include <atomic>
#include <optional>

// A value handed from whichever thread changes a parameter (the host's audio thread for
// automation) to the message thread: the listener only stores it and raises the flag; refresh
// takes it and does the work. Lock-free and allocation-free on both sides. A value stored twice
// before it is taken arrives once, as the later value.
class PendingValue
{
public:
    // Any thread.
    void store (float newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        pending.store (true, std::memory_order_release);
    }

    // Message thread: the value stored since the last take, if any.
    std::optional<float> take() noexcept
    {
        if (! pending.exchange (false, std::memory_order_acquire))
            return {};
        return value.load (std::memory_order_relaxed);
    }

    // The value last stored, taken or not.
    float latest() const noexcept { return value.load (std::memory_order_relaxed); }
    bool isPending() const noexcept { return pending.load (std::memory_order_acquire); }

private:
    std::atomic<float> value { 0.0f };
    std::atomic<bool> pending { false };
};

// A request from any thread (a repaint, say) that the message thread carries out once.
class PendingFlag
{
public:
    void raise() noexcept { raised.store (true, std::memory_order_release); }
    // True once per raise (several raises before a take count as one).
    bool take() noexcept { return raised.exchange (false, std::memory_order_acquire); }

private:
    std::atomic<bool> raised { false };
};
