/*
 * Issues unique note serials from one process-wide relaxed atomic counter.
 */
#include "engine/core/HeldNote.h"

#include <atomic>

std::uint64_t HeldNote::takeSerial() noexcept
{
    static std::atomic<std::uint64_t> nextSerial { 1 };
    return nextSerial.fetch_add (1, std::memory_order_relaxed);
}
