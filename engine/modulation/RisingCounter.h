#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>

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
        // counter's binade [2^e, 2^(e + 1)) and its grid 2^(e - 23), from the exponent field; no
        // library calls, which the baseline target would make of frexp, floor and the like.
        const auto exponent = (int) ((std::bit_cast<std::uint32_t> (counter) >> 23) & 0xff) - 127;
        const auto powerOfTwo = [] (int k) { return std::bit_cast<double> ((std::uint64_t) (k + 1023) << 52); };
        const double top = powerOfTwo (exponent + 1);
        const double grid = powerOfTwo (exponent - 23);

        // The increment in grid steps (exact), rounded to the nearest whole step; a tie is left to
        // the loop. From 2^52 on the steps are whole already.
        double steps = (double) increment / grid;
        if (steps < 0x1p52)
        {
            const auto whole = (double) (std::int64_t) steps;
            const double fraction = steps - whole;
            if (fraction == 0.5)
                return 0;
            steps = fraction > 0.5 ? whole + 1.0 : whole;
        }

        // counter, every result and the step are whole multiples of the grid below 2^24 of them,
        // so these sums are exact in double; each result below `top` means each sum rounded on
        // the grid (the sum itself is at most half a grid step beyond the result).
        const double step = steps * grid;
        const double end = top < (double) limit ? top : (double) limit;
        const double start = counter;
        if (! (start < end))
            return 0;
        // The last k with start + k * step < end is about (end - start) / step; the test below
        // settles the division's rounding and a quotient that lands on a whole number.
        int count = maxCount;
        if (step > 0.0 && (end - start) / step <= (double) maxCount)
            count = (int) ((end - start) / step);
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
