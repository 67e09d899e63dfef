#pragma once

#include <cfloat>
#include <cmath>

// A float counter that rises by the same float every sample, one rounded addition at a time.
struct RisingCounter
{
    float value;
    // Additions taken.
    int count;
};

namespace RisingCounterRules
{
    // How many additions of `increment` (> 0) to `counter` keep every result below `limit` and
    // in counter's binade, taken at once: within a binade each sum is rounded to the same grid,
    // so every addition adds the same rounded increment, unless increment sits exactly halfway
    // between two grid steps (a tie, rounded to even: the step then alternates). 0 where that
    // does not hold or nothing is gained; `counter` moves on by the additions taken.
    inline int takeWithinBinade (float& counter, float increment, float limit, int maxCount) noexcept
    {
        if (! (counter >= FLT_MIN && increment > 0.0f && counter < FLT_MAX && increment < FLT_MAX) || maxCount < 2)
            return 0;
        int exponent = 0;
        std::frexp (counter, &exponent);
        const double top = std::ldexp (1.0, exponent);
        const double grid = std::ldexp (1.0, exponent - 24);
        const double steps = (double) increment / grid;
        if (steps - std::floor (steps) == 0.5)
            return 0;

        // counter, every result and the step are whole multiples of the grid below 2^24 of them,
        // so these sums are exact in double; each result below `top` means each sum rounded on
        // the grid (the sum itself is at most half a grid step beyond the result).
        const double step = std::round (steps) * grid;
        const double end = std::fmin (top, (double) limit);
        const double start = counter;
        if (! (start < end))
            return 0;
        double taken = maxCount;
        if (step > 0.0)
            taken = std::fmin (taken, std::ceil ((end - start) / step) - 1.0);
        int count = taken > 0.0 ? (int) taken : 0;
        while (count > 0 && start + count * step >= end)
            --count;
        counter = (float) (start + count * step);
        return count;
    }
}

// Up to maxCount additions `counter += increment`, stopping before the first whose result
// reaches `limit`: the loop's very values, with runs inside one binade taken at once.
inline RisingCounter riseBelow (float counter, float increment, float limit, int maxCount) noexcept
{
    int count = 0;
    while (count < maxCount)
    {
        count += RisingCounterRules::takeWithinBinade (counter, increment, limit, maxCount - count);
        if (count == maxCount)
            break;
        const float next = counter + increment;
        if (next >= limit)
            break;
        counter = next;
        ++count;
    }
    return { counter, count };
}
