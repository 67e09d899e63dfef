#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One way of ordering the held notes into an arpeggio.
struct ArpPlayMode
{
    struct Algorithm
    {
        enum : std::int32_t
        {
            pressOrder = 0,   // notes in the order they were pressed
            ascending = 1,    // notes sorted by ascending note number
            random = 15       // sorted, but every pulse picks a random step
        };
    };

    struct Option
    {
        enum : std::int32_t
        {
            reverse = 1,   // reverse the finished sequence
            bounce = 2     // append it backwards without its first and last steps
        };
    };

    std::int32_t algorithm = Algorithm::pressOrder;
    std::string name;
    std::int32_t optionFlags = 0;
    std::int32_t variant = 0;

    bool has (std::int32_t option) const noexcept { return (optionFlags & option) != 0; }

    // The instrument's five modes, in the order of their parameter values 0..4:
    // "Normal", "Up", "Down", "Up & Down", "Random".
    static std::vector<ArpPlayMode> instrumentModes();
};
