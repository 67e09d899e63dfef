#pragma once

#include <bit>
#include <cfloat>
#include <climits>
#include <cstdint>

// A float counter that rises by the same float every sample, one rounded addition at a time.
struct RisingCounter
{
    float value;
    // Additions taken.
    int count;
};

// The rest of a run of additions riseBelow found within one binade, kept by a caller that
// calls again from where the last call stopped: with the same increment and limit the run
// goes on by a multiply, without the divisions that found it.
struct RisingRun
{
    // Where the run stands, and what it was found for.
    float counter = 0.0f;
    float increment = 0.0f;
    float limit = 0.0f;
    // The rounded increment every addition of the run adds.
    double step = 0.0;
    // Additions left before the run leaves its binade or reaches the limit.
    int left = 0;
};

namespace RisingCounterRules
{
    // Runs shorter than this are left to single additions.
    constexpr double fewAdditions = 4.0;

    // How many additions of `increment` (> 0) to `counter` keep every result below `limit` and
    // in counter's binade, taken at once: within a binade each sum is rounded to the same grid,
    // so every addition adds the same rounded increment, unless increment sits exactly halfway
    // between two grid steps (a tie, rounded to even: the step then alternates). 0 where that
    // does not hold or nothing is gained; `counter` moves on by the additions taken.
    inline int takeWithinBinade (float& counter, float increment, float limit, int maxCount, RisingRun& run) noexcept
    {
        if (! (counter >= FLT_MIN && increment > 0.0f && counter < FLT_MAX && increment < FLT_MAX) || maxCount < 2)
            return 0;
        // counter's binade [2^e, 2^(e + 1)) and its grid 2^(e - 23), from the exponent field; no
        // library calls, which the baseline target would make of frexp, floor and the like.
        const auto exponent = (int) ((std::bit_cast<std::uint32_t> (counter) >> 23) & 0xff) - 127;
        const auto powerOfTwo = [] (int k) { return std::bit_cast<double> ((std::uint64_t) (k + 1023) << 52); };
        const double top = powerOfTwo (exponent + 1);
        // A binade left within a few additions (a counter just restarted from near 0 climbs
        // through many) is cheaper added one at a time than worked out with two divisions.
        if ((double) counter + fewAdditions * (double) increment >= top)
            return 0;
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
        // The last k with start + k * step < end is about (end - start) / step (at most 2^24 on
        // the grid, or none with a step of 0); the test below settles the division's rounding
        // and a quotient that lands on a whole number.
        int total = INT_MAX;
        if (step > 0.0)
        {
            total = (int) ((end - start) / step);
            while (total > 0 && start + total * step >= end)
                --total;
        }
        const int count = total < maxCount ? total : maxCount;
        counter = (float) (start + count * step);
        run = { counter, increment, limit, step, total - count };
        return count;
    }
}

// Up to maxCount additions `counter += increment`, stopping before the first whose result
// reaches `limit`: the loop's very values, with runs inside one binade taken at once. `run`
// carries a run's rest from one call to the next.
inline RisingCounter riseBelow (float counter, float increment, float limit, int maxCount, RisingRun& run) noexcept
{
    int count = 0;
    if (run.left > 0 && counter == run.counter && increment == run.increment && limit == run.limit && maxCount > 0)
    {
        // Every sum of the run is exact on its grid, so its rest splits into calls freely.
        count = run.left < maxCount ? run.left : maxCount;
        counter = (float) ((double) counter + count * run.step);
        run.counter = counter;
        run.left -= count;
    }
    while (count < maxCount)
    {
        count += RisingCounterRules::takeWithinBinade (counter, increment, limit, maxCount - count, run);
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

inline RisingCounter riseBelow (float counter, float increment, float limit, int maxCount) noexcept
{
    RisingRun run;
    return riseBelow (counter, increment, limit, maxCount, run);
}
