#pragma once

#include "engine/blocks/FmLanes.h"
#include "engine/vector/VectorKit.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

// One biquad section whose caller reads its output only where chunks of `every` samples start
// (a smoother read by a filter that updates once a chunk). The delay values a chunk leaves are
// those it found, carried through the feedback, plus sums of the chunk's inputs weighted by the
// section's response: worked out wide along the samples instead of one sample after the other.
// They agree with VectorKit::biquad's to rounding (the same sums, added in another order); every
// instruction set gives the same bits.
class ChunkStartBiquad
{
public:
    // The weights of `taps` for chunks of up to `longest` samples, summed with the widest set
    // this CPU runs; allocates.
    void prepare (const VectorKit::BiquadTaps& taps, std::size_t longest);
    // Sums with `set` instead (every set gives the same bits); false, changing nothing, when
    // this CPU or build cannot run it. Call outside the audio thread.
    bool choose (FmLaneKernel::InstructionSet set) noexcept;
    std::size_t longest() const noexcept { return weights == nullptr ? 0 : weights->carry.size() - 1; }

    // VectorKit::biquad's call on source (plus addend, summed as VectorKit::add sums them) into
    // dst, writing dst[0], dst[every], ... only, for every from 2 to longest() and n up to
    // EngineLimits::maxBlockSize; state ends as biquad leaves it (silence cleared at the call's
    // end).
    void process (float* dst, const float* source, const float* addend, std::size_t n, std::size_t every,
                  VectorKit::BiquadState& state) const noexcept;

    // What the taps make of a chunk, for chunks of up to `longest` samples.
    struct Weights
    {
        VectorKit::BiquadTaps taps;
        // What an input m samples before a chunk's end adds to the delay values it leaves, at
        // [longest - 1 - m], so that a chunk's inputs meet their weights in the same order.
        std::vector<double> toFirst, toSecond;
        // At [L]: the delay values a chunk of L samples leaves, of those it found (s1, s2):
        // (c[0] s1 + c[1] s2, c[2] s1 + c[3] s2).
        std::vector<std::array<double, 4>> carry;
    };

private:
    double b0 = 1.0;
    // The chosen set's weighted sums.
    VectorKit::ChunkWeightedSums sums = VectorKit::chunkWeightedSums;
    // Shared by every section prepared with the same taps and longest chunk (every voice's
    // smoother at one rate): read by one voice after another, they stay in cache.
    std::shared_ptr<const Weights> weights;
};
