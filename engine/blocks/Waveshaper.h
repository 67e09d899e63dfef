#pragma once

#include "engine/blocks/BiquadFilter.h"
#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WaveshaperKernels.h"
#include "engine/blocks/WorkBuffer.h"

struct WaveshaperParameters
{
    BlockParameter strength; // 0..1, steepness of the tanh and exponential curves
    BlockParameter depth;    // 0..1, ripple depth
    BlockParameter period;   // 0..1, ripple density
    BlockParameter offset;   // percent, added to the input before shaping
};

// A static transfer function with an optional folding ripple on its output and a DC-blocking
// high-pass after it. The shaping functions, per algorithm, with k = 10 * strength + 0.5:
//   0 hard clip            clamp(x, -1, 1)
//   1 soft clip            u = clamp(x, -1, 1); 1.5 * (u - u^3 / 3)
//   2 hyperbolic tangent   tanh(k x) / tanh(k)           (1 maps to 1)
//   3 exponential          (1 - e^(-k max(x, 0))) + (e^(k min(x, 0)) - 1)
//   4 sinoid fold          sin(x * pi / 2)
//   5..8 Chebyshev T2..T5  clamp(T(x), -1, 1), the input itself unclamped
// The ripple adds 0.3 * depth * sin(5 pi * s * (5 * period + 0.1)) to the shaped value s,
// except after the hard clip.
class Waveshaper : public MultiChannelProcessBlock<WaveshaperParameters>
{
public:
    struct Algorithm
    {
        enum : int
        {
            hardClip = 0,
            softClip,
            hyperbolicTangent,
            exponential,
            sinoidFold,
            polynomial2,
            polynomial3,
            polynomial4,
            polynomial5
        };
    };

    static constexpr float dcCutoffHz = 20.0f;
    static constexpr float dcResonanceDb = -3.0f;

    Waveshaper();

    void prepare (int newNumChannels, double newSampleRate) override;
    // Clears the DC filter's memory.
    void reset() override;
    void process (float* data, std::size_t count, std::size_t channel, const WaveshaperParameters& parameters) override;
    // process in two steps, for owners that run the DC filter together with other filters:
    // everything before the filter, then the filter's call on `data` (channel 0; no filter
    // while it is off).
    void processBeforeFilter (float* data, std::size_t count, const WaveshaperParameters& parameters) noexcept;
    // processBeforeFilter on source[i] * inputGain into out (which may be source), sparing an
    // owner that drives the input a pass of its own.
    void processBeforeFilter (const float* source, float inputGain, float* out, std::size_t count,
                              const WaveshaperParameters& parameters) noexcept;
    BiquadFilter::Job dcFilterJob (float* data) noexcept;

    // A new algorithm (limited to 0..8) starts from a cleared DC filter; setting the current
    // one changes nothing.
    void setAlgorithm (int newAlgorithm);
    int getAlgorithm() const noexcept { return algorithm; }

    // Runs the DC filter of every channel over 2048 samples of what the shaper gives for
    // silence, so that a constant at rest (T2 maps 0 to -1) is already removed from the first
    // sample on instead of decaying away audibly.
    void settleFilter (const WaveshaperParameters& parameters);

    // The transfer curve as the block plays it, for displays: each of `count` values shaped with
    // constant settings (and the ripple when enabled), without the input offset and the DC filter.
    void renderTransfer (float* data, int count, float strength, float depth, float period) noexcept;

    // The widest kernels the CPU runs, chosen on construction; all give the same bits.
    const WaveshaperKernels& kernels() const noexcept { return kernelSet; }
    // Returns false, changing nothing, when this CPU or build cannot run `set`.
    bool chooseKernels (FmLaneKernel::InstructionSet set) noexcept;

    bool rippleEnabled = false;
    bool dcFilterEnabled = false;

private:
    // Curve and ripple, after the input offset when `withOffset` is set: the static part of the
    // block, shared by the audio path and displays.
    void shapeBatches (const float* source, float inputGain, float* out, int n, const WaveshaperParameters& parameters,
                       bool withOffset) noexcept;

    int algorithm = Algorithm::hardClip;
    BiquadFilter dcFilter { BiquadType::highPass, 1 };
    BiquadFilterParameters dcSettings;
    WaveshaperKernels kernelSet;
};
