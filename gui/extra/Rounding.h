#pragma once

#include <climits>
#include <cmath>

// Whole numbers as the controls show and write them: halves go away from zero (2.5 -> 3,
// -2.5 -> -3), unlike juce::roundToInt, which rounds them to even. Values beyond the int range
// are held at its ends and a value that is not a number counts as 0, so no caller meets the
// undefined conversion of an out-of-range float.
inline int roundHalfAwayFromZero (double value) noexcept
{
    if (std::isnan (value))
        return 0;
    const double rounded = std::round (value);
    if (rounded <= (double) INT_MIN)
        return INT_MIN;
    if (rounded >= (double) INT_MAX)
        return INT_MAX;
    return (int) rounded;
}

// The same for truncation towards zero (the plain cast's rule), made safe at the same edges.
inline int truncateToInt (double value) noexcept
{
    return roundHalfAwayFromZero (std::trunc (value));
}
