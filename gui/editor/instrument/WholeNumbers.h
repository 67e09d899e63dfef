#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Host and published values as whole numbers for the live displays: halves round away from
// zero, anything beyond a million is held there, and a value that is not finite counts as the
// fallback.
namespace WholeNumbers
{
    inline int rounded (float value, int fallback = 0) noexcept
    {
        return std::isfinite (value) ? (int) std::round (juce::jlimit (-1.0e6f, 1.0e6f, value)) : fallback;
    }

    inline int truncated (float value) noexcept
    {
        return std::isfinite (value) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, value) : 0;
    }
}
