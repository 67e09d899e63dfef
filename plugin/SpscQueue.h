#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// A bounded single-producer, single-consumer queue that never allocates or locks. push()
// fails (and drops the item) when full.
template <typename T, std::size_t Capacity>
class SpscQueue
{
    static_assert (Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    bool push (const T& item) noexcept
    {
        const auto head = writeIndex.load (std::memory_order_relaxed);
        if (head - readIndex.load (std::memory_order_acquire) >= Capacity)
            return false;
        items[head & (Capacity - 1)] = item;
        writeIndex.store (head + 1, std::memory_order_release);
        return true;
    }

    // Producer side: how many more items push() takes at least.
    std::size_t spaceLeft() const noexcept
    {
        return Capacity - (writeIndex.load (std::memory_order_relaxed) - readIndex.load (std::memory_order_acquire));
    }

    // Consumer side: whether pop() would find nothing.
    bool isEmpty() const noexcept
    {
        return readIndex.load (std::memory_order_relaxed) == writeIndex.load (std::memory_order_acquire);
    }

    bool pop (T& item) noexcept
    {
        const auto tail = readIndex.load (std::memory_order_relaxed);
        if (tail == writeIndex.load (std::memory_order_acquire))
            return false;
        item = items[tail & (Capacity - 1)];
        readIndex.store (tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, Capacity> items {};
    std::atomic<std::size_t> writeIndex { 0 };
    std::atomic<std::size_t> readIndex { 0 };
};
