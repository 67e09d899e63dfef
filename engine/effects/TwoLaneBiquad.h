#pragma once

#include "engine/vector/VectorKit.h"

#include <xsimd/xsimd.hpp>

#include <cmath>
#include <type_traits>

// One biquad section over two channels at once, each with its own memory, in the steps
// VectorKit::biquad takes: each channel gives exactly what VectorKit::biquad gives for it alone.
namespace TwoLaneBiquad
{
    // The first lane in lane 0, the second in lane 1.
    using Pair = xsimd::make_sized_batch_t<double, 2>;
    static_assert (! std::is_void_v<Pair>, "the stereo biquad needs a two-lane double batch");

    inline Pair pairOf (double left, double right) noexcept
    {
        alignas (16) const double values[2] { left, right };
        return Pair::load_aligned (values);
    }

    inline Pair samplesAt (const float* left, const float* right, int i) noexcept
    {
        return pairOf ((double) left[i], (double) right[i]);
    }

    inline void store (const Pair& y, float* left, float* right, int i) noexcept
    {
        alignas (16) double values[2];
        y.store_aligned (values);
        left[i] = (float) values[0];
        right[i] = (float) values[1];
    }

    // Samples i and i + 1 of both channels.
    inline void loadTwo (const float* left, const float* right, int i, Pair& first, Pair& second) noexcept
    {
#if XSIMD_WITH_SSE2
        // Through __m64, which may alias the floats (a double* read of them would not).
        const __m128 l = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (left + i));
        const __m128 r = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (right + i));
        const __m128 both = _mm_unpacklo_ps (l, r);
        first = _mm_cvtps_pd (both);
        second = _mm_cvtps_pd (_mm_movehl_ps (both, both));
#else
        first = samplesAt (left, right, i);
        second = samplesAt (left, right, i + 1);
#endif
    }

    inline void storeTwo (const Pair& first, const Pair& second, float* left, float* right, int i) noexcept
    {
#if XSIMD_WITH_SSE2
        const __m128 both = _mm_unpacklo_ps (_mm_cvtpd_ps (first), _mm_cvtpd_ps (second));
        _mm_storel_pi (reinterpret_cast<__m64*> (left + i), both);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right + i), both);
#else
        store (first, left, right, i);
        store (second, left, right, i + 1);
#endif
    }

    // About -600 dB: a decaying tail ends instead of creeping towards subnormals.
    inline double settled (double s) noexcept
    {
        constexpr double silence = 1.0e-30;
        return std::fabs (s) < silence ? 0.0 : s;
    }

    // A filter's output goes on to the next filter as the float it is stored as.
    inline Pair throughFloat (const Pair& y) noexcept
    {
#if XSIMD_WITH_SSE2
        return _mm_cvtps_pd (_mm_cvtpd_ps (y));
#else
        alignas (16) double values[2];
        y.store_aligned (values);
        return pairOf ((double) (float) values[0], (double) (float) values[1]);
#endif
    }

    // One section over both channels for one call, in the steps VectorKit::biquad takes: the
    // first two samples from the delay values the previous call left (transposed direct form
    // II), then direct form I two samples a step, the second written in terms of the outputs
    // before the first,
    //   ya = ((ffA + 0 * ffA) - a2 * yOlder) - a1 * yPrevious
    //   yb = ((ffB - a1 * ffA) + c2 * yOlder) + c1 * yPrevious
    // (0 * ffA adds nothing to a finite ffA, so it is left out), a last odd sample alone, and
    // the delay values for the next call.
    class Section
    {
    public:
        Section (const VectorKit::BiquadTaps& taps, VectorKit::BiquadState& leftState, VectorKit::BiquadState& rightState) noexcept
            : b0 (taps.b0),
              b1 (taps.b1),
              b2 (taps.b2),
              onPrevious (taps.a1),
              onOlder (taps.a2),
              firstA (-(double) taps.a1),
              olderA (-(double) taps.a2),
              olderB ((double) taps.a1 * (double) taps.a2),
              previousB ((double) taps.a1 * (double) taps.a1 - (double) taps.a2),
              left (leftState),
              right (rightState)
        {
        }

        Pair first (const Pair& x) noexcept
        {
            xPrevious = x;
            yPrevious = b0 * x + pairOf (left.s1, right.s1);
            return yPrevious;
        }

        Pair second (const Pair& x) noexcept
        {
            xOlder = xPrevious;
            yOlder = yPrevious;
            xPrevious = x;
            yPrevious = b0 * x + b1 * xOlder - onPrevious * yOlder + pairOf (left.s2, right.s2);
            return yPrevious;
        }

        // ya and yb may be the very variables xa and xb came from.
        void two (const Pair xa, const Pair xb, Pair& ya, Pair& yb) noexcept
        {
            const Pair feedA = b0 * xa + b1 * xPrevious + b2 * xOlder;
            const Pair feedB = b0 * xb + b1 * xa + b2 * xPrevious;
            ya = (feedA + olderA * yOlder) + firstA * yPrevious;
            yb = ((feedB + firstA * feedA) + olderB * yOlder) + previousB * yPrevious;
            xOlder = xa;
            xPrevious = xb;
            yOlder = ya;
            yPrevious = yb;
        }

        Pair one (const Pair& x) noexcept
        {
            const Pair y = (b0 * x + b1 * xPrevious + b2 * xOlder - onOlder * yOlder) - onPrevious * yPrevious;
            xOlder = xPrevious;
            xPrevious = x;
            yOlder = yPrevious;
            yPrevious = y;
            return y;
        }

        // After a call of a single sample the transposed form carries on from it; after a
        // longer one the delay values come from the last two inputs and outputs.
        void finish (bool single) noexcept
        {
            Pair s1, s2;
            if (single)
            {
                s1 = b1 * xPrevious - onPrevious * yPrevious + pairOf (left.s2, right.s2);
                s2 = b2 * xPrevious - onOlder * yPrevious;
            }
            else
            {
                s1 = b1 * xPrevious - onPrevious * yPrevious + (b2 * xOlder - onOlder * yOlder);
                s2 = b2 * xPrevious - onOlder * yPrevious;
            }

            alignas (16) double firstValues[2], secondValues[2];
            s1.store_aligned (firstValues);
            s2.store_aligned (secondValues);
            left = { settled (firstValues[0]), settled (secondValues[0]) };
            right = { settled (firstValues[1]), settled (secondValues[1]) };
        }

    private:
        const Pair b0, b1, b2, onPrevious, onOlder, firstA, olderA, olderB, previousB;
        VectorKit::BiquadState& left;
        VectorKit::BiquadState& right;
        Pair xPrevious, xOlder, yPrevious, yOlder;
    };
}
