#include "engine/blocks/ChunkStartBiquad.h"

#include "engine/core/EngineLimits.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
    ChunkStartBiquad::Weights weightsOf (const VectorKit::BiquadTaps& taps, std::size_t longestChunk)
    {
        // One step of the transposed form: y = b0 x + s1, then
        //   s1' = -a1 s1 + s2 + (b1 - a1 b0) x,   s2' = -a2 s1 + (b2 - a2 b0) x.
        // An input m steps before the chunk's end has gone through the feedback m times. Worked out
        // in long double, so the weights round once.
        using Wide = long double;
        const Wide a1 = taps.a1, a2 = taps.a2, feedFirst = (Wide) taps.b1 - a1 * taps.b0, feedSecond = (Wide) taps.b2 - a2 * taps.b0;
        ChunkStartBiquad::Weights w;
        w.taps = taps;
        w.toFirst.assign (longestChunk, 0.0);
        w.toSecond.assign (longestChunk, 0.0);
        w.carry.assign (longestChunk + 1, { 1.0, 0.0, 0.0, 1.0 });

        Wide first = feedFirst, second = feedSecond;
        Wide c0 = 1, c1 = 0, c2 = 0, c3 = 1;
        for (std::size_t m = 0; m < longestChunk; ++m)
        {
            w.toFirst[longestChunk - 1 - m] = (double) first;
            w.toSecond[longestChunk - 1 - m] = (double) second;
            const Wide nextFirst = -a1 * first + second;
            second = -a2 * first;
            first = nextFirst;

            const Wide n0 = -a1 * c0 + c2, n1 = -a1 * c1 + c3;
            c2 = -a2 * c0;
            c3 = -a2 * c1;
            c0 = n0;
            c1 = n1;
            w.carry[m + 1] = { (double) c0, (double) c1, (double) c2, (double) c3 };
        }
        return w;
    }

    bool sameTaps (const VectorKit::BiquadTaps& a, const VectorKit::BiquadTaps& b) noexcept
    {
        return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
    }

    // The weights of the taps and longest chunk, made once for every section that asks while
    // any of them keeps them.
    std::shared_ptr<const ChunkStartBiquad::Weights> sharedWeights (const VectorKit::BiquadTaps& taps, std::size_t longestChunk)
    {
        static std::mutex guard;
        static std::vector<std::weak_ptr<const ChunkStartBiquad::Weights>> made;
        const std::scoped_lock locked (guard);
        std::erase_if (made, [] (const auto& w) { return w.expired(); });
        for (const auto& w : made)
            if (auto kept = w.lock(); kept != nullptr && sameTaps (kept->taps, taps) && kept->toFirst.size() == longestChunk)
                return kept;
        auto fresh = std::make_shared<const ChunkStartBiquad::Weights> (weightsOf (taps, longestChunk));
        made.push_back (fresh);
        return fresh;
    }
}

void ChunkStartBiquad::prepare (const VectorKit::BiquadTaps& taps, std::size_t longestChunk)
{
    b0 = taps.b0;
    choose (FmLaneKernel::widestAvailable());
    weights = sharedWeights (taps, longestChunk);
}

bool ChunkStartBiquad::choose (FmLaneKernel::InstructionSet set) noexcept
{
    if (! FmLaneKernel::isAvailable (set))
        return false;
    sums = VectorKit::chunkWeightedSums;
#if defined(ILVEX_WIDE_LANES)
    if (set == FmLaneKernel::InstructionSet::avx512)
        sums = VectorKit::chunkWeightedSumsAvx512;
    else if (set == FmLaneKernel::InstructionSet::avx2)
        sums = VectorKit::chunkWeightedSumsAvx2;
#endif
    return true;
}

void ChunkStartBiquad::process (float* dst, const float* source, const float* addend, std::size_t n, std::size_t every,
                                VectorKit::BiquadState& state) const noexcept
{
    // Written by sums before they are read.
    std::array<VectorKit::WeightedSums, EngineLimits::maxBlockSize / 2> fed;
    n = std::min (n, (std::size_t) EngineLimits::maxBlockSize);
    every = std::max<std::size_t> (every, 2);
    const auto& w = *weights;
    sums (source, addend, w.toFirst.data(), w.toSecond.data(), (int) w.toFirst.size(), (int) n, (int) every, fed.data());

    double s1 = state.s1, s2 = state.s2;
    for (std::size_t start = 0, c = 0; start < n; start += every, ++c)
    {
        const double x0 = addend != nullptr ? (double) (source[start] + addend[start]) : (double) source[start];
        dst[start] = (float) (b0 * x0 + s1);

        const auto& carried = w.carry[std::min (every, n - start)];
        const double next1 = (carried[0] * s1 + carried[1] * s2) + fed[c].first;
        s2 = (carried[2] * s1 + carried[3] * s2) + fed[c].second;
        s1 = next1;
    }

    // The silence clear of VectorKit::biquad's call end.
    constexpr double silence = 1.0e-30;
    state.s1 = std::fabs (s1) < silence ? 0.0 : s1;
    state.s2 = std::fabs (s2) < silence ? 0.0 : s2;
}
