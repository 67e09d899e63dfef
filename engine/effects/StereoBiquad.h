#pragma once

#include "engine/blocks/BiquadFilter.h"
#include "engine/blocks/FmLanes.h"

#include <cstddef>
#include <span>

// Runs a filter over two channels at once, the channels side by side in a two-lane double batch:
// each lane takes the very operations (and order) VectorKit::biquad takes for its channel alone,
// so both give the same samples, while the two recursions share their instructions and wait for
// each other's results only once. One channel goes through the filter's own process.
namespace StereoBiquad
{
    // What a section's memory alone gives after it, sample by sample: the response to a unit s1
    // and to a unit s2 over the later part of a call split in two. Kept beside one filter and
    // worked out (a short recursion, no allocation) when its taps change, only as far as the
    // calls reach, so taps that change every call pay for no more than they use.
    class FreeResponse
    {
    public:
        // The longest later part of a split call.
        static constexpr int longest = 128;

        // Makes the response to `taps` ready over its first `length` samples (up to longest).
        void reach (const VectorKit::BiquadTaps& taps, int length) noexcept;
        // Sample k of the response to a unit s1 (or s2) at [2k] and again at [2k + 1], once per channel.
        const double* toS1() const noexcept { return fromS1; }
        const double* toS2() const noexcept { return fromS2; }

    private:
        VectorKit::BiquadTaps taps;
        int ready = 0;
        double older = 0.0, previous = 1.0; // the unit s1's response before sample `ready`
        alignas (32) double fromS1[2 * longest] {};
        alignas (32) double fromS2[2 * longest] {};
    };

    // One section over two channels; each channel keeps its own memory. The portable lanes take
    // no response.
    void section (float* left, float* right, int n, const VectorKit::BiquadTaps& taps, VectorKit::BiquadState& leftState,
                  VectorKit::BiquadState& rightState, FreeResponse* response) noexcept;
    // The same in AVX2's encoding; defined where the build compiles its AVX2 unit (x86-64), to be
    // called only on a CPU that runs AVX2. Given a response, a call of 32 samples or more
    // runs as two parts side by side: the later part from zero memory, then given the free
    // response of the earlier part's end memory. Its samples then differ from the one-part form's
    // by rounding only (the sums run in another order: at most a float ulp, rarely); the memory
    // it leaves is the one the corrected samples give.
    void sectionAvx2 (float* left, float* right, int n, const VectorKit::BiquadTaps& taps, VectorKit::BiquadState& leftState,
                      VectorKit::BiquadState& rightState, FreeResponse* response) noexcept;
    // The same in four parts side by side, in AVX-512's encoding, for calls of 64 samples or more;
    // shorter calls, and calls without a response, take sectionAvx2. Defined where the build
    // compiles its AVX-512 unit (x86-64), to be called only on a CPU that runs AVX-512 foundation.
    void sectionAvx512 (float* left, float* right, int n, const VectorKit::BiquadTaps& taps, VectorKit::BiquadState& leftState,
                        VectorKit::BiquadState& rightState, FreeResponse* response) noexcept;
    using SectionLanes = void (*) (float* left, float* right, int n, const VectorKit::BiquadTaps& taps,
                                   VectorKit::BiquadState& leftState, VectorKit::BiquadState& rightState,
                                   FreeResponse* response) noexcept;
    // The widest lanes `set`, this CPU and this build allow; pick them outside the audio thread.
    SectionLanes sectionLanesFor (FmLaneKernel::InstructionSet set) noexcept;

    // Like BiquadFilter::process for every block of `blocks` (one per channel, the first being
    // channel `firstChannel`), `count` samples each. A `response` kept for this filter lets the
    // lanes split calls (see sectionAvx2).
    void process (BiquadFilter& filter, std::span<float* const> blocks, std::size_t count, std::size_t firstChannel,
                  const BiquadFilterParameters& parameters, SectionLanes lanes = section, FreeResponse* response = nullptr) noexcept;

    // Two single sections in turn over both channels of one call, in place: the first's output,
    // rounded to float as a stored block would be, goes through the second. Taps and memory per
    // section; the memory per section and channel.
    struct InTurn
    {
        float* left = nullptr;
        float* right = nullptr;
        int n = 0;
        VectorKit::BiquadTaps taps[2];
        VectorKit::BiquadState* states[2][2] {};
    };
    // Runs a call in the steps VectorKit::biquad takes, so each section and channel gives what it
    // gives alone, bit for bit, with the two sections' recursions overlapping.
    using InTurnLanes = void (*) (const InTurn& call) noexcept;
    // Both sections' channels in two-lane batches.
    void inTurnPortable (const InTurn& call) noexcept;
    // All four in the lanes of one AVX2 batch, the second section a few pairs of samples behind
    // the first; defined where the build compiles its AVX2 unit (x86-64), to be called only on a CPU
    // that runs AVX2.
    void inTurnAvx2 (const InTurn& call) noexcept;
    // Both sections' channels, two samples each, in the lanes of one AVX-512 register, the second
    // section further behind; defined where the build compiles its AVX-512 unit (x86-64), to be
    // called only on a CPU that runs AVX-512 foundation.
    void inTurnAvx512 (const InTurn& call) noexcept;
    // The widest lanes `set`, this CPU and this build allow; pick them outside the audio thread.
    InTurnLanes inTurnLanesFor (FmLaneKernel::InstructionSet set) noexcept;

    // `first`, then `second`, as two process calls would run them, in one pass over two channels
    // so that the two filters' recursions overlap (other channel counts, and settings that
    // cut the call into chunks, take the two calls).
    void processInTurn (BiquadFilter& first, const BiquadFilterParameters& firstParameters, BiquadFilter& second,
                        const BiquadFilterParameters& secondParameters, std::span<float* const> blocks, std::size_t count,
                        std::size_t firstChannel, InTurnLanes lanes = inTurnPortable) noexcept;
}
