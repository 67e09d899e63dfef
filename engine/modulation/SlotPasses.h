#pragma once

// The bodies of a slot's straight pass and of its control-point stretches, included only by the units that compile it for one
// instruction set each (ModulationSlot.cpp, SlotPassesAvx2.cpp, SlotPassesAvx512.cpp). It lives in
// an anonymous namespace and each entry point inlines it whole, so no code compiled for a wide set
// is ever shared with a unit built for a narrower one. Every set does the same float operations
// on each sample (xsimd's min and max keep the operand order), so all write the same values.

#include "engine/modulation/ModulationSlot.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
    // 0, 1, 2, ... for the straight lines over one stretch.
    alignas (64) constexpr float stretchSteps[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 };
    static_assert (sizeof (stretchSteps) / sizeof (float) == ModulationSlot::stretchLength);

    template <class Arch>
    struct SlotPassLanes
    {
        using Floats = xsimd::batch<float, Arch>;
        static constexpr int size = (int) Floats::size;
        static_assert (ModulationSlot::stretchLength % size == 0);

        // The length of stretch s of a block of n samples (see ModulationSlot::stretchLength).
        static int stretchLengthOf (int s, int n) noexcept
        {
            return std::min (ModulationSlot::stretchLength, n - 1 - s * ModulationSlot::stretchLength);
        }
        static int stretchCount (int n) noexcept
        {
            return (n - 1 + ModulationSlot::stretchLength - 1) / ModulationSlot::stretchLength;
        }

        // Every value x[j] of each stretch, its last included, against first + slope × j: the
        // same two roundings whatever the width, so every set finds the same stretches straight.
        static std::uint32_t straightStretches (const float* x, int n, float tolerance) noexcept
        {
            const Floats limit (tolerance);
            std::uint32_t straight = 0;
            for (int s = 0, stretches = stretchCount (n); s < stretches; ++s)
            {
                const float* v = x + s * ModulationSlot::stretchLength;
                const int length = stretchLengthOf (s, n);
                const float first = v[0];
                const float slope = (v[length] - first) / (float) length;
                const Floats base (first), rise (slope);
                // A stretch is at most stretchLength + 1 values: the batches reach no further than
                // the steps, since the width divides stretchLength.
                // Kept as "within" (a NaN is not): a negated mask costs extra steps on some sets.
                auto within = base == base;
                int j = 0;
                for (; j + size <= length + 1; j += size)
                    within = within & (xsimd::abs (Floats::load_unaligned (v + j) - (base + rise * Floats::load_aligned (stretchSteps + j))) <= limit);
                bool onLine = xsimd::all (within);
                for (; onLine && j <= length; ++j)
                    onLine = std::fabs (v[j] - (first + slope * (float) j)) <= tolerance;
                if (onLine)
                    straight |= std::uint32_t (1) << s;
            }
            return straight;
        }

        static void fillStretches (float* target, int n, const float* ends, std::uint32_t lines) noexcept
        {
            for (int s = 0, stretches = stretchCount (n); s < stretches; ++s)
            {
                if ((lines >> s & 1) == 0)
                    continue;
                float* const t = target + s * ModulationSlot::stretchLength;
                const int length = stretchLengthOf (s, n);
                const float first = ends[2 * s];
                const float slope = (ends[2 * s + 2] - first) / (float) length;
                const Floats base (first), rise (slope);
                // The block's last sample is the caller's to write afterwards, so the last
                // stretch's batches may cover it.
                const int reach = s == stretches - 1 ? length + 1 : length;
                int j = 0;
                for (; j + size <= reach; j += size)
                    (base + rise * Floats::load_aligned (stretchSteps + j)).store_unaligned (t + j);
                for (; j < length; ++j)
                    t[j] = first + slope * (float) j;
            }
        }

        static void writeRootCurve (const ModulationSlot::RootCurvePass& pass) noexcept
        {
            if (pass.centring)
                writeRootCurve<true> (pass);
            else
                writeRootCurve<false> (pass);
        }

        // The limits as the scalar code takes them (std::min, std::max), NaNs and signed zeros alike.
        static Floats lesser (Floats a, Floats b) noexcept { return xsimd::select (b < a, b, a); }
        static float lesser (float a, float b) noexcept { return b < a ? b : a; }
        static Floats greater (Floats a, Floats b) noexcept { return xsimd::select (a < b, b, a); }
        static float greater (float a, float b) noexcept { return a < b ? b : a; }
        static Floats squareRoot (Floats x) noexcept { return xsimd::sqrt (x); }
        static float squareRoot (float x) noexcept { return std::sqrt (x); }

        // One sample (or batch) of writeRootCurve in the order of operations of the slot's own
        // conversions: into the curve's normalised scale (limited, less the minimum, over the
        // range, squared), then the share added and back out (limited to 0..1, its root, times
        // the range, plus the minimum), limited.
        template <class V>
        static V intoRootCurve (V t, float low, float high) noexcept
        {
            const V bottom (low), top (high);
            t = (greater (lesser (t, top), bottom) - bottom) / V (high - low);
            return t * t;
        }
        template <bool centring, class V>
        static V outOfRootCurve (V t, V x, V a, float low, float high, float k) noexcept
        {
            const V bottom (low), top (high);
            const V share = centring ? (x - V (0.5f)) * V (k) : x * V (k);
            t = greater (lesser (t + share * a, V (1.0f)), V (0.0f));
            t = squareRoot (t) * V (high - low) + bottom;
            return greater (lesser (t, top), bottom);
        }

        template <bool centring>
        static void writeRootCurve (const ModulationSlot::RootCurvePass& pass) noexcept
        {
            float* const target = pass.target;
            const float* const source = pass.source;
            const float* const amount = pass.amount;
            const float low = pass.minimum, high = pass.maximum, k = pass.k;
            const int n = pass.n;
            const bool targetHolds = pass.targetHolds;
            // A held target is brought into the curve's scale once: the same steps on the same value.
            const float start = intoRootCurve (pass.targetValue, low, high);
            const Floats starts (start);
            int i = 0;
            for (; i + size <= n; i += size)
            {
                const auto t = targetHolds ? starts : intoRootCurve (Floats::load_unaligned (target + i), low, high);
                outOfRootCurve<centring> (t, Floats::load_unaligned (source + i), Floats::load_unaligned (amount + i), low, high, k)
                    .store_unaligned (target + i);
            }
            for (; i < n; ++i)
            {
                const float t = targetHolds ? start : intoRootCurve (target[i], low, high);
                target[i] = outOfRootCurve<centring> (t, source[i], amount[i], low, high, k);
            }
        }

        // target = clamp (base + share) with share = source' * k * amount (source' the source or
        // its distance from 0.5 when centring) or the held share, base the target or, with
        // limitFirst, the target brought into range. Whole batches only; returns the samples done.
        static int add (const ModulationSlot::StraightPass& pass) noexcept
        {
            if (pass.centring)
                return pass.limitFirst ? addBatches<true, true> (pass) : addBatches<true, false> (pass);
            return pass.limitFirst ? addBatches<false, true> (pass) : addBatches<false, false> (pass);
        }

        template <bool centring, bool limitFirst>
        static int addBatches (const ModulationSlot::StraightPass& pass) noexcept
        {
            // Locals: the stores through `target` could otherwise alias the pass's own fields.
            float* const target = pass.target;
            const float* const source = pass.source;
            const float* const amount = pass.amount;
            const int n = pass.n;
            const Floats k (pass.k), half (0.5f), low (pass.minimum), high (pass.maximum), held (pass.heldShare);
            int i = 0;
            const bool targetHolds = pass.targetHolds;
            const Floats start (pass.targetValue);
            const auto add = [&] (Floats share) {
                auto t = targetHolds ? start : Floats::load_unaligned (target + i);
                if constexpr (limitFirst)
                    t = xsimd::max (xsimd::min (t, high), low);
                xsimd::max (xsimd::min (t + share, high), low).store_unaligned (target + i);
            };
            if (source == nullptr)
                for (; i + size <= n; i += size)
                    add (held);
            else
                for (; i + size <= n; i += size)
                {
                    const auto x = Floats::load_unaligned (source + i);
                    add ((centring ? (x - half) * k : x * k) * Floats::load_unaligned (amount + i));
                }
            return i;
        }
    };
}
