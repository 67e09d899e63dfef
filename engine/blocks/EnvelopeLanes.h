#pragma once

// The body of the envelope's approach writer, included only by the units that compile it for one
// instruction set each (ADSR.cpp, EnvelopeLanesAvx2.cpp, EnvelopeLanesAvx512.cpp). It lives in an
// anonymous namespace and each entry point inlines it whole, so no code compiled for a wide set is
// ever shared with a unit built for a narrower one. Every set does the same float operations on
// each sample, so all of them write the same values.

#include "engine/blocks/ADSR.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cstddef>

namespace
{
    template <class Arch>
    struct ApproachLanes
    {
        using Floats = xsimd::batch<float, Arch>;
        static constexpr std::size_t interval = KeltroDSP::ADSR::anchorInterval;
        static constexpr std::size_t batches = interval / Floats::size;
        static_assert (batches * Floats::size == interval);

        static void write (const KeltroDSP::ADSR::Approach& approach, float* output, std::size_t count) noexcept
        {
            if (approach.bounded)
                writeIntervals<false> (approach, output, count);
            else
                writeIntervals<true> (approach, output, count);
        }

        // Each anchor interval is target + slope * shape, slope the offset times ratio^a at the
        // anchor a (in double, one step of ratio^interval per interval); the last, shorter
        // interval sample by sample with the same operations.
        template <bool clamped>
        static void writeIntervals (const KeltroDSP::ADSR::Approach& approach, float* output, std::size_t count) noexcept
        {
            const float* shapeValues = approach.shape->values.data();
            Floats shape[batches];
            for (std::size_t k = 0; k < batches; ++k)
                shape[k] = Floats::load_aligned (shapeValues + k * Floats::size);
            const Floats base (approach.target), zero (0.0f), one (1.0f);
            const double intervalShare = approach.intervalShare;

            double anchorShare = 1.0;
            std::size_t a = 0;
            for (; a + interval <= count; a += interval)
            {
                const Floats slope ((float) (approach.offset * anchorShare));
                for (std::size_t k = 0; k < batches; ++k)
                {
                    auto x = base + slope * shape[k];
                    if constexpr (clamped)
                        x = xsimd::max (xsimd::min (x, one), zero);
                    (x * x).store_unaligned (output + a + k * Floats::size);
                }
                anchorShare *= intervalShare;
            }

            const auto slope = (float) (approach.offset * anchorShare);
            for (std::size_t j = 0; a + j < count; ++j)
            {
                auto x = approach.target + slope * shapeValues[j];
                if constexpr (clamped)
                    x = std::max (std::min (x, 1.0f), 0.0f);
                output[a + j] = x * x;
            }
        }
    };
}
