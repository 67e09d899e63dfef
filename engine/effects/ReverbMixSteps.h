#pragma once

// The body of the reverb network's mix, included only by the units that compile it for one
// instruction set each (Reverb.cpp, ReverbMixAvx2.cpp). Everything lives in an anonymous
// namespace and each entry point inlines it whole, so no code compiled for a wide set is ever
// shared with a unit built for a narrower one. Every sample takes the same operations whatever
// the batch.

#include "engine/effects/Reverb.h"

#include <cstddef>

namespace
{
    // Damping (y = x + damping * (LP(x) - x)), loop gain, inputs, output taps and the Hadamard
    // mix for one sample or a batch of them; the lines take what they write back.
    template <typename Value>
    void mixSamples (Value (&line)[4], const Value (&lowPassed)[4], const Value& damping, const Value& gain, const Value& inLeft,
                     const Value& inRight, Value& outLeft, Value& outRight) noexcept
    {
        for (std::size_t j = 0; j < 4; ++j)
            line[j] = line[j] + (lowPassed[j] - line[j]) * damping;
        const Value o0 = line[0] * gain + inLeft, o1 = line[1] * gain + inRight;
        const Value o2 = line[2] * gain, o3 = line[3] * gain;
        outLeft = (o0 + o2) * Value (KeltroDSP::Reverb::outputGain);
        outRight = (o1 + o3) * Value (KeltroDSP::Reverb::outputGain);

        const Value h0 = o0 + o1, h1 = o0 - o1, h2 = o2 + o3, h3 = o2 - o3;
        line[0] = h0 + h2;
        line[1] = h1 + h3;
        line[2] = h0 - h2;
        line[3] = h1 - h3;
    }

    // A batch of Samples at a time, the rest one by one.
    template <class Samples>
    void mixBatches (const KeltroDSP::Reverb::Mix& call) noexcept
    {
        std::size_t i = 0;
        for (; i + Samples::size <= call.count; i += Samples::size)
        {
            Samples line[4], low[4];
            for (std::size_t j = 0; j < 4; ++j)
            {
                line[j] = Samples::load_unaligned (call.delayed[j] + i);
                low[j] = Samples::load_aligned (call.lowPassed[j] + i);
            }
            Samples l, r;
            mixSamples (line, low, Samples::load_unaligned (call.dampingPercent + i) * Samples (0.01f),
                        Samples::load_unaligned (call.gain + i), Samples::load_unaligned (call.inLeft + i),
                        Samples::load_unaligned (call.inRight + i), l, r);
            l.store_unaligned (call.outLeft + i);
            r.store_unaligned (call.outRight + i);
            for (std::size_t j = 0; j < 4; ++j)
                line[j].store_unaligned (call.lines[j] + i);
        }
        for (; i < call.count; ++i)
        {
            float line[4] { call.delayed[0][i], call.delayed[1][i], call.delayed[2][i], call.delayed[3][i] };
            const float low[4] { call.lowPassed[0][i], call.lowPassed[1][i], call.lowPassed[2][i], call.lowPassed[3][i] };
            mixSamples (line, low, call.dampingPercent[i] * 0.01f, call.gain[i], call.inLeft[i], call.inRight[i], call.outLeft[i],
                        call.outRight[i]);
            for (std::size_t j = 0; j < 4; ++j)
                call.lines[j][i] = line[j];
        }
    }
}
