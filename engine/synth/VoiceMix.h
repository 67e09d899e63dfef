#pragma once

#include "engine/blocks/FmLanes.h"

#include <cstddef>

// Adds one voice, with its volume and pan, into both channels of the mix in a single pass. Built
// once per instruction set; every set does the same float operations on each sample, so all of
// them give the same values.
namespace VoiceMix
{
    struct Call
    {
        const float* voice;
        // Null: a volume of 1.
        const float* volume;
        // Null: the same into each channel (a centred pan or a mono output).
        const float* pan;
        // Channel 0 takes the gain clamp (1 - pan), the others clamp (1 + pan); either may be null.
        float* left;
        float* right;
        // The channels hold nothing yet: the voice is written (as added to 0), not added.
        bool starts;
        // The last voice: each sum is then scaled by `gain`.
        bool ends;
        float gain;
        std::size_t count;
    };
    using Function = void (*) (const Call& call) noexcept;

    // The widest unit `set` allows; `set` must run on this CPU.
    Function forInstructionSet (FmLaneKernel::InstructionSet set) noexcept;

    // One entry per instruction set, each in its own unit compiled for that set.
    void addPortable (const Call& call) noexcept;
    void addAvx2 (const Call& call) noexcept;
    void addAvx512 (const Call& call) noexcept;
}
