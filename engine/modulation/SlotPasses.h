#pragma once

// The body of a slot's straight pass, included only by the units that compile it for one
// instruction set each (ModulationSlot.cpp, SlotPassesAvx2.cpp, SlotPassesAvx512.cpp). It lives in
// an anonymous namespace and each entry point inlines it whole, so no code compiled for a wide set
// is ever shared with a unit built for a narrower one. Every set does the same float operations
// on each sample (xsimd's min and max keep the operand order), so all write the same values.

#include "engine/modulation/ModulationSlot.h"

#include <xsimd/xsimd.hpp>

namespace
{
    template <class Arch>
    struct SlotPassLanes
    {
        using Floats = xsimd::batch<float, Arch>;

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
            constexpr int size = (int) Floats::size;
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
