#pragma once

// The bodies of the LFO's phase ramp and wave shapes, included only by the units that compile
// them for one instruction set each (Lfo.cpp, LfoPassesAvx2.cpp, LfoPassesAvx512.cpp). They live
// in an anonymous namespace and each entry point inlines them whole, so no code compiled for a
// wide set is ever shared with a unit built for a narrower one. Every set does the same float
// operations on each sample, so all write the same values.

#include "engine/modulation/Lfo.h"
#include "engine/vector/ArchKernels.h"

#include <xsimd/xsimd.hpp>

namespace
{
    template <class Arch>
    struct LfoLanes
    {
        using Floats = xsimd::batch<float, Arch>;
        static constexpr int size = (int) Floats::size;

        // output[j] = x - whole part of x for x = start + j * increment, from j = `from` on, whole
        // batches only; returns where it stopped. `fitsIntegers`: every x is in 0..1e9 and
        // rising, so the integer conversion gives its whole part; else the general rounding.
        static int writePhases (float* output, float start, float increment, int from, int n, bool fitsIntegers) noexcept
        {
            alignas (64) float counts[size];
            for (int j = 0; j < size; ++j)
                counts[j] = (float) (from + j);
            const Floats first (start), step (increment);
            auto count = Floats::load_aligned (counts);
            int i = from;
            for (; fitsIntegers && i + size <= n; i += size, count = count + Floats ((float) size))
            {
                const auto x = first + count * step;
                (x - xsimd::to_float (xsimd::to_int (x))).store_unaligned (output + i);
            }
            for (; i + size <= n; i += size, count = count + Floats ((float) size))
            {
                const auto x = first + count * step;
                (x - xsimd::copysign (xsimd::trunc (x), x)).store_unaligned (output + i);
            }
            return i;
        }

        // The wave of `waveform` (not random) at phases 0..1, whole batches only; returns the
        // samples done.
        static int shape (int waveform, float* output, const float* phases, int n) noexcept
        {
            switch (waveform)
            {
                case Lfo::Waveform::triangle:
                    return map (output, phases, n, [] (Floats x) { return xsimd::min (x, Floats (1.0f) - x) * Floats (4.0f) - Floats (1.0f); });
                case Lfo::Waveform::risingSaw:
                    return map (output, phases, n, [] (Floats x) { return x * Floats (2.0f) - Floats (1.0f); });
                case Lfo::Waveform::fallingSaw:
                    return map (output, phases, n, [] (Floats x) { return x * Floats (-2.0f) + Floats (1.0f); });
                case Lfo::Waveform::square:
                    // Exactly half a cycle still counts as the first half, as in the synced mode.
                    return map (output, phases, n, [] (Floats x) { return xsimd::select (x > Floats (0.5f), Floats (-1.0f), Floats (1.0f)); });
                default:
                    return map (output, phases, n, [] (Floats x) {
                        return VectorKernels::sin<Arch> (x * Floats (6.2831853f) - Floats (1.5707963f));
                    });
            }
        }

        template <typename Kernel>
        static int map (float* output, const float* phases, int n, Kernel kernel) noexcept
        {
            int i = 0;
            for (; i + size <= n; i += size)
                kernel (Floats::load_unaligned (phases + i)).store_unaligned (output + i);
            return i;
        }
    };
}
