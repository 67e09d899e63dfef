#pragma once

// The bodies of DelayLine's cubic readers (the moving read and the held stretch), included only
// by the units that compile them for one instruction set each (DelayLine.cpp,
// CubicReaderAvx2.cpp). Everything lives in an anonymous namespace and each entry point inlines
// it whole, so no code compiled for a wide set is ever shared with a unit built for a narrower
// one. Every lane takes the same operations whatever the batch, so every width reads the same
// values.

#include "engine/effects/DelayLine.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
    // DelayLine's held read at weights w: out[i] from s[i] .. s[i - 3], s[i] the newest.
    inline void weightedStretch (const float* __restrict s, float* __restrict out, int count, const DelayLine::StretchWeights& w) noexcept
    {
        const float newest = w.newest, next = w.next, older = w.older, oldest = w.oldest;
        for (int i = 0; i < count; ++i)
            out[i] = (next * s[i - 1] + older * s[i - 2]) + (newest * s[i] + oldest * s[i - 3]);
    }

    // Third-order Lagrange interpolation between s1 and s2, s0 being the newest of the four;
    // for one sample or a batch of them.
    template <typename Value>
    inline Value lagrange (const Value& s0, const Value& s1, const Value& s2, const Value& s3, const Value& f) noexcept
    {
        // A sixth by multiplication: a division per batch costs more than the rest of it.
        const Value one (1.0f), two (2.0f), three (3.0f), sixth (1.0f / 6.0f);
        return s1 + f * ((s2 - s1) - (one - f) * sixth * (two * s0 - three * s1 + s3 + f * (s3 - s0 - three * (s2 - s1))));
    }

    // A moving read in batches of Floats (with Ints of as many lanes). `rows` loads the four
    // neighbours s3 .. s0 of each sample of a batch, from the sample's position (the one it
    // interpolates from, s1 being the one before it) and turns them so that row k holds every
    // sample's s3 - k.
    template <class Floats, class Ints, class Rows>
    void readCubicBatches (const DelayLine::CubicRead& read, Rows rows) noexcept
    {
        constexpr std::size_t width = Floats::size;
        constexpr std::size_t length = DelayLine::CubicRead::stageLength;
        static_assert (length % width == 0);

        alignas (64) float counting[width];
        for (std::size_t k = 0; k < width; ++k)
            counting[k] = (float) k;
        const auto lanesCounted = Floats::load_aligned (counting);

        // Where sample i reads: the sample it interpolates from, moved up by N below index 4 and
        // kept inside the storage, and the fraction. Whole numbers below 2^24 are exact in
        // floats, so the positions are worked out there, a batch at a time.
        const auto locate = [&] (const Floats& delay, float index, Ints& position, Floats& fraction) {
            const auto scaled = delay * Floats (read.rate);
            const auto d = xsimd::min (xsimd::select (scaled >= Floats (read.shortest), scaled, Floats (read.shortest)), Floats (read.longest));
            const auto whole = xsimd::batch_cast<float> (xsimd::batch_cast<std::int32_t> (d));
            fraction = d - whole;
            const auto p = Floats ((float) (read.writePos - DelayLine::readOffset) + index) + lanesCounted - whole;
            const auto moved = xsimd::select (p < Floats (4.0f), p + Floats ((float) read.ringLength), p);
            position = xsimd::batch_cast<std::int32_t> (xsimd::min (xsimd::max (moved, Floats (3.0f)), Floats ((float) (read.ringLength + 3))));
        };

        // A stretch at a time (a whole engine block): first every position and fraction, then, a
        // batch at a time, each sample's four neighbours turned side by side for the
        // interpolation. Each pass's batches are independent, so many are in flight.
        for (std::size_t start = 0; start < read.count; start += length)
        {
            const std::size_t m = std::min (length, read.count - start);
            // Straight from the delays (read before any result of the stretch is written, so
            // `out` may be them); the last batch reaches past the call at its last delay, and its
            // results beyond the call are not stored.
            const auto locateBatch = [&] (const Floats& delays, std::size_t at) {
                Ints position;
                Floats fraction;
                locate (delays, (float) (start + at), position, fraction);
                position.store_aligned (read.positions + at);
                fraction.store_aligned (read.fractions + at);
            };
            std::size_t located = 0;
            for (; located + width <= m; located += width)
                locateBatch (Floats::load_unaligned (read.delaySeconds + start + located), located);
            if (located < m)
            {
                alignas (64) float delays[width];
                std::fill (std::copy (read.delaySeconds + start + located, read.delaySeconds + start + m, delays), delays + width,
                           read.delaySeconds[start + m - 1]);
                locateBatch (Floats::load_aligned (delays), located);
            }

            for (std::size_t i = 0; i < m; i += width)
            {
                Floats r0, r1, r2, r3;
                rows (read.storage, read.positions + i, r0, r1, r2, r3);
                const auto y = lagrange (r3, r2, r1, r0, Floats::load_aligned (read.fractions + i));
                if (i + width <= m)
                    y.store_unaligned (read.out + start + i);
                else
                {
                    alignas (64) float rest[width];
                    y.store_aligned (rest);
                    std::copy (rest, rest + (m - i), read.out + start + i);
                }
            }
        }
    }
}
