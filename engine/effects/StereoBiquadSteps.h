#pragma once

// The steps of StereoBiquad's wide lanes, included only by the units that compile them for one
// instruction set each (StereoBiquadAvx2.cpp, StereoBiquadAvx512.cpp). Everything lives in an
// anonymous namespace and each entry point inlines it whole, so no code compiled for a wide set
// is ever shared with a unit built for a narrower one.

#include "engine/effects/BiquadSteps.h"
#include "engine/effects/StereoBiquad.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace
{
    // The intrinsics' own types carry an attribute a template argument would drop.
    typedef double Pair __attribute__ ((vector_size (16))); // one section, both channels
    typedef double Quad __attribute__ ((vector_size (32))); // the first section's channels, then the second's

    Pair pairOf (double left, double right) noexcept { return _mm_set_pd (right, left); }

    Steps<Pair> stepsFor (const VectorKit::BiquadTaps& taps) noexcept
    {
        const auto all = [] (double value) { return pairOf (value, value); };
        const double a1 = taps.a1, a2 = taps.a2;
        Steps<Pair> steps;
        steps.b0 = all (taps.b0);
        steps.b1 = all (taps.b1);
        steps.b2 = all (taps.b2);
        steps.onPrevious = all (a1);
        steps.onOlder = all (a2);
        steps.firstA = all (-a1);
        steps.olderA = all (-a2);
        steps.olderB = all (a1 * a2);
        steps.previousB = all (a1 * a1 - a2);
        return steps;
    }

    // Sample i of both channels, as doubles.
    Pair samplesAt (const float* left, const float* right, int i) noexcept { return pairOf (left[i], right[i]); }

    // Rounded to float, as the block between the sections holds it.
    __m128 rounded (Pair y) noexcept { return _mm_cvtpd_ps (y); }
    Pair widened (__m128 y) noexcept { return _mm_cvtps_pd (y); }

    void store (Pair y, float* left, float* right, int i) noexcept
    {
        const __m128 both = rounded (y);
        _mm_store_ss (left + i, both);
        _mm_store_ss (right + i, _mm_shuffle_ps (both, both, 1));
    }

    // Lanes 0 and 1 of each (samples i and i + 1 of one section) into both channels.
    void storeTwo (__m128 firstSample, __m128 secondSample, float* left, float* right, int i) noexcept
    {
        const __m128 both = _mm_unpacklo_ps (firstSample, secondSample);
        _mm_storel_pi (reinterpret_cast<__m64*> (left + i), both);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right + i), both);
    }

    // Samples i and i + 1 of both channels, as floats: left i, right i, left i + 1, right i + 1.
    __m128 loadTwo (const float* left, const float* right, int i) noexcept
    {
        const __m128 l = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (left + i));
        const __m128 r = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (right + i));
        return _mm_unpacklo_ps (l, r);
    }

    // Samples [from, to) of both channels through `steps` alone, in pairs and a last odd one.
    void runAlone (Steps<Pair>& steps, float* left, float* right, int from, int to) noexcept
    {
        int i = from;
        for (; i + 1 < to; i += 2)
        {
            const __m128 x = loadTwo (left, right, i);
            Pair ya, yb;
            steps.two (widened (x), widened (_mm_movehl_ps (x, x)), ya, yb);
            storeTwo (rounded (ya), rounded (yb), left, right, i);
        }
        if (i < to)
            store (steps.one (samplesAt (left, right, i)), left, right, i);
    }

    double settled (double s) noexcept
    {
        constexpr double silence = 1.0e-30;
        return std::fabs (s) < silence ? 0.0 : s;
    }

    // The delay values for the next call, as TwoLaneBiquad::Section::finish leaves them.
    void finish (const Steps<Pair>& steps, bool single, VectorKit::BiquadState& left, VectorKit::BiquadState& right) noexcept
    {
        const Pair s1 = single ? steps.b1 * steps.xPrevious - steps.onPrevious * steps.yPrevious + pairOf (left.s2, right.s2)
                               : steps.b1 * steps.xPrevious - steps.onPrevious * steps.yPrevious
                                     + (steps.b2 * steps.xOlder - steps.onOlder * steps.yOlder);
        const Pair s2 = steps.b2 * steps.xPrevious - steps.onOlder * steps.yPrevious;
        left = { settled (s1[0]), settled (s2[0]) };
        right = { settled (s1[1]), settled (s2[1]) };
    }

    // Two sections in turn over both channels of a call, in the steps of VectorKit::biquad: the
    // first two samples and a last odd one each section alone; pairs of samples with the second
    // section `lag` pairs behind the first. The first section writes its output (as the float it
    // goes on as) in place, and the second reads it back `lag` pairs later. `together` runs
    // pairs p .. pairs - 1 of the first section and p - lag .. pairs - lag - 1 of the second in
    // lanes side by side, taking and leaving both sections' steps; the pairs before and after it
    // run alone. Going through the block, and that far behind, keeps the second section's lanes
    // from waiting on the first's step before.
    template <int lag, class Together>
    void runInTurn (const StereoBiquad::InTurn& call, Together together) noexcept
    {
        const int n = call.n;
        if (n <= 0)
            return;
        float* const left = call.left;
        float* const right = call.right;
        auto& firstLeft = *call.states[0][0];
        auto& firstRight = *call.states[0][1];
        auto& secondLeft = *call.states[1][0];
        auto& secondRight = *call.states[1][1];

        Steps<Pair> first = stepsFor (call.taps[0]), second = stepsFor (call.taps[1]);

        // The first two samples, each section alone.
        store (second.first (widened (rounded (first.first (samplesAt (left, right, 0), pairOf (firstLeft.s1, firstRight.s1)))),
                             pairOf (secondLeft.s1, secondRight.s1)),
               left, right, 0);
        if (n == 1)
        {
            finish (first, true, firstLeft, firstRight);
            finish (second, true, secondLeft, secondRight);
            return;
        }
        store (second.second (widened (rounded (first.second (samplesAt (left, right, 1), pairOf (firstLeft.s2, firstRight.s2)))),
                              pairOf (secondLeft.s2, secondRight.s2)),
               left, right, 1);

        const int pairs = (n - 2) / 2;
        const auto pairAt = [] (int p) { return 2 + 2 * p; };
        const auto twoAlone = [left, right] (Steps<Pair>& steps, int i) {
            const __m128 x = loadTwo (left, right, i);
            Pair ya, yb;
            steps.two (widened (x), widened (_mm_movehl_ps (x, x)), ya, yb);
            storeTwo (rounded (ya), rounded (yb), left, right, i);
        };

        int p = 0;
        for (; p < std::min (lag, pairs); ++p)
            twoAlone (first, pairAt (p));
        if (p < pairs)
            together (first, second, left, right, p, pairs);
        for (int q = std::max (0, pairs - lag); q < pairs; ++q)
            twoAlone (second, pairAt (q));

        const int i = pairAt (pairs);
        if (i < n)
            store (second.one (widened (rounded (first.one (samplesAt (left, right, i))))), left, right, i);

        finish (first, false, firstLeft, firstRight);
        finish (second, false, secondLeft, secondRight);
    }
}
