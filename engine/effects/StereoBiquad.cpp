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
            : b0 ((double) taps.b0),
              b1 ((double) taps.b1),
              b2 ((double) taps.b2),
              onPrevious ((double) taps.a1),
              onOlder ((double) taps.a2),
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

    // The sections one after the other over `n` samples of both channels, in one pass: each
    // step of every section follows the same step of the one before, so their recursions
    // overlap.
    template <std::size_t numSections>
    void runCascade (float* left, float* right, int n, Section (&sections)[numSections]) noexcept
    {
        if (n <= 0)
            return;

        const auto through = [&sections] (Pair x, auto step) {
            for (std::size_t k = 0; k < numSections; ++k)
            {
                x = step (sections[k], k == 0 ? x : throughFloat (x));
            }
            return x;
        };

        store (through (samplesAt (left, right, 0), [] (Section& s, const Pair& x) { return s.first (x); }), left, right, 0);
        if (n >= 2)
        {
            store (through (samplesAt (left, right, 1), [] (Section& s, const Pair& x) { return s.second (x); }), left, right, 1);

            int i = 2;
            for (; i + 1 < n; i += 2)
            {
                Pair xa, xb;
                loadTwo (left, right, i, xa, xb);
                for (std::size_t k = 0; k < numSections; ++k)
                {
                    if (k > 0)
                    {
                        xa = throughFloat (xa);
                        xb = throughFloat (xb);
                    }
                    sections[k].two (xa, xb, xa, xb);
                }
                storeTwo (xa, xb, left, right, i);
            }

            if (i < n)
                store (through (samplesAt (left, right, i), [] (Section& s, const Pair& x) { return s.one (x); }), left, right, i);
        }

        for (auto& section : sections)
            section.finish (n == 1);
    }

    // The taps BiquadFilter::process would use for a call of `count` samples, or false when it
    // would cut the call into chunks.
    bool tapsForWholeCall (BiquadFilter& filter, const BiquadFilterParameters& parameters, VectorKit::BiquadTaps& taps) noexcept
    {
        if (parameters.frequency.useBuffer && parameters.resonance.useBuffer)
            return false;
        taps = filter.tapsFor (parameters.frequency.at (0), parameters.resonance.at (0), parameters.gain.at (0));
        return true;
    }
}

namespace StereoBiquad
{
    void section (float* left, float* right, int n, const VectorKit::BiquadTaps& taps, VectorKit::BiquadState& leftState,
                  VectorKit::BiquadState& rightState) noexcept
    {
        Section sections[1] { Section (taps, leftState, rightState) };
        runCascade (left, right, n, sections);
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

    void processInTurn (BiquadFilter& first, const BiquadFilterParameters& firstParameters, BiquadFilter& second,
                        const BiquadFilterParameters& secondParameters, std::span<float* const> blocks, std::size_t count,
                        std::size_t firstChannel) noexcept
    {
        VectorKit::BiquadTaps firstTaps, secondTaps;
        if (blocks.size() != 2 || first.sections != 1 || second.sections != 1
            || ! tapsForWholeCall (first, firstParameters, firstTaps) || ! tapsForWholeCall (second, secondParameters, secondTaps))
        {
            process (first, blocks, count, firstChannel, firstParameters);
            process (second, blocks, count, firstChannel, secondParameters);
            return;
        }

        Section sections[2] { Section (firstTaps, first.sectionState (0, firstChannel), first.sectionState (0, firstChannel + 1)),
                              Section (secondTaps, second.sectionState (0, firstChannel), second.sectionState (0, firstChannel + 1)) };
        runCascade (blocks[0], blocks[1], (int) count, sections);
    }
}
