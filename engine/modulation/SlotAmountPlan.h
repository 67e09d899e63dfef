#pragma once

#include "engine/core/ParameterBufferList.h"

#include <array>
#include <cstddef>

// The amount buffers of a voice's slots for one block, looked up once for every voice. Until a
// voice takes its own copy of an amount (a slot that modulates it), every voice reads the shared
// buffer, and whether that holds one value is the same for all of them.
template <std::size_t slotCount>
struct SlotAmountPlan
{
    struct Amount
    {
        const ParameterBuffers* entry = nullptr;
        const float* values = nullptr;
        bool holds = false;
    };
    std::array<Amount, slotCount> amounts {};

    // Call once the block's shared buffers are published, before any voice runs its slots.
    void plan (const ParameterBufferList& list, const std::array<int, slotCount>& ids) noexcept
    {
        for (std::size_t slot = 0; slot < slotCount; ++slot)
        {
            auto& a = amounts[slot];
            a.entry = list.hasEntry (ids[slot]) ? list.entries[(std::size_t) ids[slot]].get() : nullptr;
            a.values = a.entry != nullptr ? a.entry->shared : nullptr;
            a.holds = a.values != nullptr && a.entry->sharedHolds;
        }
    }

    // The slot's amount and whether it holds, as every voice reads it; false once a voice took a
    // copy of it or wrote into the shared buffer (the voice then looks it up itself).
    bool shared (std::size_t slot, const float*& values, bool& holds) const noexcept
    {
        const auto& a = amounts[slot];
        if (a.entry == nullptr || a.entry->anyVoiceBufferFilled || a.entry->sharedWritten)
            return false;
        values = a.values;
        holds = a.holds;
        return true;
    }
};
