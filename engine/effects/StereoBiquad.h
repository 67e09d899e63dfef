#pragma once

#include "engine/blocks/BiquadFilter.h"

#include <cstddef>
#include <span>

// Runs a filter over two channels at once, the channels side by side in a two-lane double batch:
// each lane takes the very operations (and order) VectorKit::biquad takes for its channel alone,
// so both give the same samples, while the two recursions share their instructions and wait for
// each other's results only once. One channel goes through the filter's own process.
namespace StereoBiquad
{
    // Like BiquadFilter::process for every block of `blocks` (one per channel, the first being
    // channel `firstChannel`), `count` samples each.
    void process (BiquadFilter& filter, std::span<float* const> blocks, std::size_t count, std::size_t firstChannel,
                  const BiquadFilterParameters& parameters) noexcept;

    // `first`, then `second`, as two process calls would run them, in one pass over two channels
    // so that the two filters' recursions overlap (other channel counts take the two calls).
    void processInTurn (BiquadFilter& first, const BiquadFilterParameters& firstParameters, BiquadFilter& second,
                        const BiquadFilterParameters& secondParameters, std::span<float* const> blocks, std::size_t count,
                        std::size_t firstChannel) noexcept;

    // One section over two channels; each channel keeps its own memory.
    void section (float* left, float* right, int n, const VectorKit::BiquadTaps& taps, VectorKit::BiquadState& leftState,
                  VectorKit::BiquadState& rightState) noexcept;
}
