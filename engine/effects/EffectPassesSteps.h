#pragma once

// The bodies of EffectPasses, included only by the units that compile them for one instruction
// set each (EffectPasses.cpp, EffectPassesAvx2.cpp). Everything lives in an anonymous namespace
// and each entry point inlines it whole, so no code compiled for a wide set is ever shared with
// a unit built for a narrower one. Every sample takes the same operations whatever the width.

#include "engine/effects/EffectPasses.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cstddef>
#include <limits>

namespace
{
    void feedAndBlendLoop (const float* wet, const float* feedback, float* input, float* written, std::size_t count,
                           float dryGain, float wetGain) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const float x = input[i], y = wet[i];
            written[i] = y * feedback[i] + x;
            input[i] = x * dryGain + y * wetGain;
        }
    }

    // What a delay pass reports of the delays it writes: the shortest (below 0 or NaN counted as
    // 0) and whether all equal the first. Equal lanes are kept rather than differing ones: a NaN
    // is unequal on every set (AVX's != is ordered and would call it equal).
    template <class Batch>
    struct DelayWatch
    {
        explicit DelayWatch (float firstDelay) noexcept : first (firstDelay), reference (firstDelay), equal (reference == reference) {}

        void take (const Batch& s) noexcept
        {
            lowest = xsimd::min (lowest, xsimd::select (s >= zero, s, zero));
            equal = equal & (s == reference);
        }
        // After the last batch; the samples left then go through takeOne.
        EffectPasses::DelaysWritten batchesTaken() const noexcept
        {
            alignas (64) float lanes[Batch::size];
            lowest.store_aligned (lanes);
            return { *std::min_element (lanes, lanes + Batch::size), xsimd::all (equal) };
        }
        void takeOne (EffectPasses::DelaysWritten& written, float s) const noexcept
        {
            written.shortest = std::min (written.shortest, s >= 0.0f ? s : 0.0f);
            written.allEqual = written.allEqual && s == first;
        }

        float first;
        Batch zero = Batch (0.0f), reference, lowest = Batch (std::numeric_limits<float>::max());
        typename Batch::batch_bool_type equal;
    };

    // `seconds` may be `wave`. Every lane gives what the scalar arithmetic gives, so the first
    // delay is known before `seconds` is written.
    template <class Batch>
    EffectPasses::DelaysWritten chorusDelayBatches (float* seconds, const float* wave, float sign, const float* depth,
                                                    const float* time, std::size_t count) noexcept
    {
        const auto delay = [sign] (const auto& w, const auto& d, const auto& t) { return (sign * w * d * 0.002f + 1.0f) * t * 0.001f; };
        if (count == 0)
            return { std::numeric_limits<float>::max(), false };
        DelayWatch<Batch> watch (delay (wave[0], depth[0], time[0]));
        std::size_t i = 0;
        for (; i + Batch::size <= count; i += Batch::size)
        {
            const Batch s = delay (Batch::load_unaligned (wave + i), Batch::load_unaligned (depth + i), Batch::load_unaligned (time + i));
            s.store_unaligned (seconds + i);
            watch.take (s);
        }
        auto written = watch.batchesTaken();
        for (; i < count; ++i)
        {
            seconds[i] = delay (wave[i], depth[i], time[i]);
            watch.takeOne (written, seconds[i]);
        }
        return written;
    }

    // chorusDelayBatches at signs 1 (left) and -1 (right) in one pass: the wave's term is worked
    // out once and negated for the right, which is exactly what the sign -1 gives.
    template <class Batch>
    EffectPasses::DelayPairWritten chorusDelayPairBatches (float* left, float* right, const float* wave, const float* depth,
                                                           const float* time, std::size_t count) noexcept
    {
        const auto swing = [] (const auto& w, const auto& d) { return w * d * 0.002f; };
        const auto delay = [] (const auto& term, const auto& t) { return (term + 1.0f) * t * 0.001f; };
        if (count == 0)
            return { { { std::numeric_limits<float>::max(), false }, { std::numeric_limits<float>::max(), false } } };
        const float firstSwing = swing (wave[0], depth[0]);
        DelayWatch<Batch> watches[2] { DelayWatch<Batch> (delay (firstSwing, time[0])), DelayWatch<Batch> (delay (-firstSwing, time[0])) };
        std::size_t i = 0;
        for (; i + Batch::size <= count; i += Batch::size)
        {
            const Batch term = swing (Batch::load_unaligned (wave + i), Batch::load_unaligned (depth + i));
            const Batch t = Batch::load_unaligned (time + i);
            const Batch l = delay (term, t), r = delay (-term, t);
            l.store_unaligned (left + i);
            r.store_unaligned (right + i);
            watches[0].take (l);
            watches[1].take (r);
        }
        EffectPasses::DelayPairWritten written { { watches[0].batchesTaken(), watches[1].batchesTaken() } };
        for (; i < count; ++i)
        {
            const float term = swing (wave[i], depth[i]);
            left[i] = delay (term, time[i]);
            right[i] = delay (-term, time[i]);
            watches[0].takeOne (written.channel[0], left[i]);
            watches[1].takeOne (written.channel[1], right[i]);
        }
        return written;
    }

    template <class Batch>
    void tremoloBatches (float* const* channels, std::size_t channelCount, const float* wave, std::size_t count, float dryGain,
                         float wetGain) noexcept
    {
        const Batch dryBatch (dryGain), wetBatch (wetGain);
        std::size_t i = 0;
        for (; i + Batch::size <= count; i += Batch::size)
        {
            const auto w = Batch::load_unaligned (wave + i);
            for (std::size_t c = 0; c < channelCount; ++c)
            {
                float* data = channels[c];
                const auto x = Batch::load_unaligned (data + i);
                (x * dryBatch + (x * w + x) * wetBatch).store_unaligned (data + i);
            }
        }
        for (; i < count; ++i)
            for (std::size_t c = 0; c < channelCount; ++c)
            {
                float* data = channels[c];
                data[i] = data[i] * dryGain + (data[i] * wave[i] + data[i]) * wetGain;
            }
    }

    template <bool blended>
    void pingPongLoop (const float* __restrict a, const float* __restrict b, float* __restrict aFedBack, bool nearIsA,
                       const float* __restrict stereo, const float* __restrict feedback, float* in, float* out,
                       float* __restrict toWrite, std::size_t count, float dryGain, float wetGain) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const float x = in[i];
            const float w = (stereo[i] + 1.0f) * 0.5f;
            const float near = nearIsA ? a[i] : b[i];
            const float far = nearIsA ? b[i] : a[i];
            const float y = (near - far) * w + far;
            if constexpr (blended)
                in[i] = x * dryGain + y * wetGain;
            else
                out[i] = y;
            aFedBack[i] = a[i] * feedback[i];
            toWrite[i] = x + b[i] * feedback[i];
        }
    }

    template <bool blended>
    void pingPongSteps (const EffectPasses::PingPongStep& step) noexcept
    {
        pingPongLoop<blended> (step.a, step.b, step.aFedBack, step.nearIsA, step.stereo, step.feedback, step.in, step.out, step.toWrite,
                               step.count, step.dryGain, step.wetGain);
    }
}
