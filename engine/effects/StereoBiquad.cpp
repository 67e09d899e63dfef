#include "engine/effects/StereoBiquad.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
    // Left in lane 0, right in lane 1.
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
        const __m128 l = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (left + i)));
        const __m128 r = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (right + i)));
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
}

namespace StereoBiquad
{
    void section (float* left, float* right, int n, const VectorKit::BiquadTaps& taps, VectorKit::BiquadState& leftState,
                  VectorKit::BiquadState& rightState) noexcept
    {
        if (n <= 0)
            return;

        const double a1 = taps.a1, a2 = taps.a2;
        const Pair b0 ((double) taps.b0), b1 ((double) taps.b1), b2 ((double) taps.b2), onPrevious (a1), onOlder (a2);

        // The first two outputs still draw on the delay values the previous call left.
        const Pair x0 = samplesAt (left, right, 0);
        const Pair y0 = b0 * x0 + pairOf (leftState.s1, rightState.s1);
        store (y0, left, right, 0);
        const Pair carried2 = pairOf (leftState.s2, rightState.s2);

        Pair s1, s2;
        if (n == 1)
        {
            s1 = b1 * x0 - onPrevious * y0 + carried2;
            s2 = b2 * x0 - onOlder * y0;
        }
        else
        {
            const Pair x1 = samplesAt (left, right, 1);
            const Pair y1 = b0 * x1 + b1 * x0 - onPrevious * y0 + carried2;
            store (y1, left, right, 1);

            // Then direct form I two samples a step, the second written in terms of the outputs
            // before the first (see VectorKit::biquad):
            //   ya = ((ffA + 0 * ffA) - a2 * yOlder) - a1 * yPrevious
            //   yb = ((ffB - a1 * ffA) + c2 * yOlder) + c1 * yPrevious
            // (0 * ffA adds nothing to a finite ffA, so it is left out.)
            const Pair firstA (-a1), olderA (-a2), olderB (a1 * a2), previousA (-a1), previousB (a1 * a1 - a2);
            Pair xPrevious = x1, xOlder = x0, yOlder = y0, yPrevious = y1;
            int i = 2;
            for (; i + 1 < n; i += 2)
            {
                Pair xa, xb;
                loadTwo (left, right, i, xa, xb);
                const Pair feedA = b0 * xa + b1 * xPrevious + b2 * xOlder;
                const Pair feedB = b0 * xb + b1 * xa + b2 * xPrevious;
                const Pair ya = (feedA + olderA * yOlder) + previousA * yPrevious;
                const Pair yb = ((feedB + firstA * feedA) + olderB * yOlder) + previousB * yPrevious;
                xOlder = xa;
                xPrevious = xb;
                yOlder = ya;
                yPrevious = yb;
                storeTwo (ya, yb, left, right, i);
            }

            if (i < n)
            {
                const Pair x = samplesAt (left, right, i);
                const Pair y = (b0 * x + b1 * xPrevious + b2 * xOlder - onOlder * yOlder) - onPrevious * yPrevious;
                xOlder = xPrevious;
                xPrevious = x;
                yOlder = yPrevious;
                yPrevious = y;
                store (y, left, right, i);
            }

            s1 = b1 * xPrevious - onPrevious * yPrevious + (b2 * xOlder - onOlder * yOlder);
            s2 = b2 * xPrevious - onOlder * yPrevious;
        }

        alignas (16) double first[2], second[2];
        s1.store_aligned (first);
        s2.store_aligned (second);
        leftState = { settled (first[0]), settled (second[0]) };
        rightState = { settled (first[1]), settled (second[1]) };
    }

    void process (BiquadFilter& filter, std::span<float* const> blocks, std::size_t count, std::size_t firstChannel,
                  const BiquadFilterParameters& parameters) noexcept
    {
        if (blocks.size() != 2)
        {
            for (std::size_t c = 0; c < blocks.size(); ++c)
                filter.process (blocks[c], count, firstChannel + c, parameters);
            return;
        }

        // The chunks and settings BiquadFilter::process would take.
        const bool perSample = parameters.frequency.useBuffer && parameters.resonance.useBuffer;
        const auto chunk = perSample ? (std::size_t) std::max<std::uint64_t> (1, std::min<std::uint64_t> (filter.maxBlockSize, count))
                                     : count;
        for (std::size_t start = 0; start < count; start += chunk)
        {
            const auto n = (int) std::min (chunk, count - start);
            const auto taps = filter.tapsFor (parameters.frequency.at (start), parameters.resonance.at (start), parameters.gain.at (start));
            for (int s = 0; s < filter.sections; ++s)
                section (blocks[0] + start, blocks[1] + start, n, taps, filter.sectionState (s, firstChannel),
                         filter.sectionState (s, firstChannel + 1));
        }
    }
}
