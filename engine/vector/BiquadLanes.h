#pragma once

// The body of VectorKit's biquadTogether, included only by the units that compile it for one
// instruction set each (VectorKit.cpp, BiquadLanesAvx2.cpp). Everything lives in an anonymous
// namespace and each entry point inlines it whole, so no code compiled for a wide set is ever
// shared with a unit built for a narrower one.

#include "engine/vector/VectorKit.h"

#include <xsimd/xsimd.hpp>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{
    // Several biquad sections side by side, one per double lane of Arch's batch.
    template <class Arch>
    struct BiquadLaneGroups
    {
        using Lanes = xsimd::batch<double, Arch>;
        using Section = VectorKit::BiquadSection;
        static constexpr int width = (int) Lanes::size;

        // Runs groups of 2 * width sections, then of width, while that many are left; returns
        // how many sections it ran.
        static int run (const Section* sections, int count, int n) noexcept
        {
            int s = 0;
            for (; s + 2 * width <= count; s += 2 * width)
                runGroups<2> (sections + s, n);
            if (s + width <= count)
            {
                runGroups<1> (sections + s, n);
                s += width;
            }
            return s;
        }

        // Sample i of each section of a group, one per lane.
        static Lanes load (const Section* group, int i) noexcept
        {
            alignas (64) double values[width];
            for (int lane = 0; lane < width; ++lane)
                values[lane] = group[lane].src[i];
            return Lanes::load_aligned (values);
        }

        // Each lane rounded to float (the rounding of a float cast), into its section's sample i.
        static void store (const Section* group, int i, const Lanes& y) noexcept
        {
#if defined(__AVX__)
            if constexpr (width == 4)
            {
                const __m128 rounded = _mm256_cvtpd_ps (y);
                _mm_store_ss (group[0].dst + i, rounded);
                _MM_EXTRACT_FLOAT (*(group[1].dst + i), rounded, 1);
                _MM_EXTRACT_FLOAT (*(group[2].dst + i), rounded, 2);
                _MM_EXTRACT_FLOAT (*(group[3].dst + i), rounded, 3);
                return;
            }
#endif
#if defined(__SSE2__)
            if constexpr (width == 2)
            {
                const __m128 rounded = _mm_cvtpd_ps (y);
                _mm_store_ss (group[0].dst + i, rounded);
                _mm_store_ss (group[1].dst + i, _mm_shuffle_ps (rounded, rounded, 1));
                return;
            }
#endif
            alignas (64) double values[width];
            y.store_aligned (values);
            for (int lane = 0; lane < width; ++lane)
                group[lane].dst[i] = (float) values[lane];
        }

        static Lanes tap (const Section* group, float VectorKit::BiquadTaps::*member) noexcept
        {
            alignas (64) double values[width];
            for (int lane = 0; lane < width; ++lane)
                values[lane] = group[lane].taps.*member;
            return Lanes::load_aligned (values);
        }

        static Lanes delay (const Section* group, double VectorKit::BiquadState::*member) noexcept
        {
            alignas (64) double values[width];
            for (int lane = 0; lane < width; ++lane)
                values[lane] = group[lane].state->*member;
            return Lanes::load_aligned (values);
        }

        // Sections g * width to g * width + width - 1 in the lanes of group g, groups interleaved
        // so that their recursions overlap. Each lane does what VectorKit::biquad does for its
        // section alone, operation for operation, its pairs of samples included (the pair's second
        // output written in terms of the outputs before the first).
        template <int groups>
        static void runGroups (const Section* sections, int n) noexcept
        {
            const auto at = [sections] (int g) { return sections + g * width; };

            Lanes b0[groups], b1[groups], b2[groups], a1[groups], a2[groups];
            Lanes s1[groups], s2[groups], xOlder[groups], xPrevious[groups], yOlder[groups], yPrevious[groups];
            for (int g = 0; g < groups; ++g)
            {
                b0[g] = tap (at (g), &VectorKit::BiquadTaps::b0);
                b1[g] = tap (at (g), &VectorKit::BiquadTaps::b1);
                b2[g] = tap (at (g), &VectorKit::BiquadTaps::b2);
                a1[g] = tap (at (g), &VectorKit::BiquadTaps::a1);
                a2[g] = tap (at (g), &VectorKit::BiquadTaps::a2);
                s1[g] = delay (at (g), &VectorKit::BiquadState::s1);
                s2[g] = delay (at (g), &VectorKit::BiquadState::s2);

                // The first two outputs still draw on the delay values the previous call left.
                const Lanes x0 = load (at (g), 0);
                const Lanes y0 = b0[g] * x0 + s1[g];
                store (at (g), 0, y0);
                if (n == 1)
                {
                    s1[g] = b1[g] * x0 - a1[g] * y0 + s2[g];
                    s2[g] = b2[g] * x0 - a2[g] * y0;
                    continue;
                }
                const Lanes x1 = load (at (g), 1);
                const Lanes y1 = b0[g] * x1 + b1[g] * x0 - a1[g] * y0 + s2[g];
                store (at (g), 1, y1);
                xOlder[g] = x0;
                xPrevious[g] = x1;
                yOlder[g] = y0;
                yPrevious[g] = y1;
            }

            if (n > 1)
            {
                const Lanes zero (0.0);
                Lanes onOlderA[groups], onPreviousA[groups], onOlderB[groups], onPreviousB[groups];
                for (int g = 0; g < groups; ++g)
                {
                    onOlderA[g] = -a2[g];
                    onPreviousA[g] = -a1[g];
                    onOlderB[g] = a1[g] * a2[g];
                    onPreviousB[g] = a1[g] * a1[g] - a2[g];
                }

                int i = 2;
                for (; i + 1 < n; i += 2)
                {
                    for (int g = 0; g < groups; ++g)
                    {
                        const Lanes xa = load (at (g), i), xb = load (at (g), i + 1);
                        const Lanes ffA = b0[g] * xa + b1[g] * xPrevious[g] + b2[g] * xOlder[g];
                        const Lanes ffB = b0[g] * xb + b1[g] * xa + b2[g] * xPrevious[g];
                        const Lanes ya = ((ffA + zero * ffA) + onOlderA[g] * yOlder[g]) + onPreviousA[g] * yPrevious[g];
                        const Lanes yb = ((ffB + onPreviousA[g] * ffA) + onOlderB[g] * yOlder[g]) + onPreviousB[g] * yPrevious[g];
                        store (at (g), i, ya);
                        store (at (g), i + 1, yb);
                        xOlder[g] = xa;
                        xPrevious[g] = xb;
                        yOlder[g] = ya;
                        yPrevious[g] = yb;
                    }
                }

                for (int g = 0; g < groups; ++g)
                {
                    if (i < n)
                    {
                        const Lanes x = load (at (g), i);
                        const Lanes y = (b0[g] * x + b1[g] * xPrevious[g] + b2[g] * xOlder[g] - a2[g] * yOlder[g]) - a1[g] * yPrevious[g];
                        xOlder[g] = xPrevious[g];
                        xPrevious[g] = x;
                        yOlder[g] = yPrevious[g];
                        yPrevious[g] = y;
                        store (at (g), i, y);
                    }
                    s1[g] = b1[g] * xPrevious[g] - a1[g] * yPrevious[g] + (b2[g] * xOlder[g] - a2[g] * yOlder[g]);
                    s2[g] = b2[g] * xPrevious[g] - a2[g] * yPrevious[g];
                }
            }

            // As biquad: a decayed tail ends instead of creeping towards the subnormal range.
            const Lanes silence (1.0e-30), cleared (0.0);
            for (int g = 0; g < groups; ++g)
            {
                alignas (64) double first[width], second[width];
                xsimd::select (xsimd::abs (s1[g]) < silence, cleared, s1[g]).store_aligned (first);
                xsimd::select (xsimd::abs (s2[g]) < silence, cleared, s2[g]).store_aligned (second);
                for (int lane = 0; lane < width; ++lane)
                    *at (g)[lane].state = { first[lane], second[lane] };
            }
        }
    };
}
