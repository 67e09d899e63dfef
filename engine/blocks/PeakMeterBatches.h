#pragma once

#include <xsimd/xsimd.hpp>

#include <cstddef>

// The output's last pass, written once for every instruction set (each set's unit instantiates it
// with its own flags): data[i] * first * second, a result that is not finite (NaN, infinite, or
// overflowed by either factor) written as 0, into data and into `copy`. Raises `fault` (never
// lowers it) on such a result; run returns the largest magnitude written (0 for no samples). The
// same operations per lane as VectorKit::scaleKeepingFinite, so the same bits at every width.
template <class Arch>
struct ScaleAndPeakBatches
{
    using Floats = xsimd::batch<float, Arch>;
    static constexpr std::size_t width = Floats::size;

    // `pieces` runs of `count` samples one after the other, the peak of each into peaks[piece].
    static void runPieces (float* data, float* copy, float first, float second, std::size_t count, std::size_t pieces,
                           float* peaks, bool& fault) noexcept
    {
        for (std::size_t p = 0; p < pieces; ++p)
            peaks[p] = run (data + p * count, copy + p * count, first, second, count, fault);
    }

    static float run (float* data, float* copy, float first, float second, std::size_t count, bool& fault) noexcept
    {
        // A value is finite exactly when subtracting it from itself gives 0, so a sum of those
        // differences stays 0 while every value is; the rare pass that meets another value goes
        // over its samples again.
        const Floats scale (first), rescale (second), zero (0.0f);
        Floats differences (0.0f);
        Floats peaks (0.0f);
        std::size_t i = 0;
        for (; i + width <= count; i += width)
        {
            const Floats y = Floats::load_unaligned (data + i) * scale * rescale;
            differences = differences + (y - y);
            y.store_unaligned (data + i);
            y.store_unaligned (copy + i);
            peaks = xsimd::max (xsimd::abs (y), peaks);
        }
        if (! xsimd::all (differences == zero))
        {
            fault = true;
            peaks = zero;
            for (std::size_t j = 0; j < i; j += width)
            {
                const Floats y = Floats::load_unaligned (data + j);
                const Floats kept = xsimd::select ((y - y) == zero, y, zero);
                kept.store_unaligned (data + j);
                kept.store_unaligned (copy + j);
                peaks = xsimd::max (xsimd::abs (kept), peaks);
            }
        }

        // Magnitudes are never NaN here, so the order of the comparisons does not matter.
        alignas (64) float lanes[width];
        peaks.store_aligned (lanes);
        float peak = 0.0f;
        for (const float lane : lanes)
            peak = lane > peak ? lane : peak;
        for (; i < count; ++i)
        {
            float y = data[i] * first * second;
            if (! (y - y == 0.0f))
            {
                y = 0.0f;
                fault = true;
            }
            data[i] = y;
            copy[i] = y;
            const float magnitude = y < 0.0f ? -y : y;
            peak = magnitude > peak ? magnitude : peak;
        }
        return peak;
    }
};
