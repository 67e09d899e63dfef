/*
 * Runs the waveshaper block: shaping (input offset, curve and ripple) goes through kernels picked
 * for the widest instruction set this CPU and build run, then the DC high-pass runs when enabled.
 * process and both processBeforeFilter overloads reach the kernels through shapeBatches.
 * dcFilterJob hands the filter step to owners that run it with other filters. renderTransfer and
 * settleFilter reuse the same shaping, without the offset and without the filter respectively.
 */
#include "engine/blocks/Waveshaper.h"

#include "engine/blocks/WaveshaperBatches.h"

#include <algorithm>
#include <array>

namespace
{
    constexpr std::size_t settleLength = 2048;
}

// Tries AVX-512, then AVX2, each only when no wider than `widest` and available; otherwise the
// default kernels. For example, `widest` AVX2 on an AVX-512 CPU yields the AVX2 pair.
WaveshaperKernels WaveshaperKernels::upTo (FmLaneKernel::InstructionSet widest) noexcept
{
    using Set = FmLaneKernel::InstructionSet;
#if defined(ILVEX_WIDE_LANES)
    if (widest >= Set::avx512 && FmLaneKernel::isAvailable (Set::avx512))
        return { shapeAvx512, blendSaturatedAvx512, Set::avx512 };
    if (widest >= Set::avx2 && FmLaneKernel::isAvailable (Set::avx2))
        return { shapeAvx2, blendSaturatedAvx2, Set::avx2 };
#else
    (void) widest;
#endif
    return {};
}

void WaveshaperKernels::shapePortable (const ShapeCall& call) noexcept
{
    WaveshaperBatches<xsimd::default_arch>::shape (call);
}

Waveshaper::Waveshaper()
    : kernelSet (WaveshaperKernels::upTo (FmLaneKernel::InstructionSet::avx512))
{
    dcSettings.frequency.setConstant (dcCutoffHz);
    dcSettings.resonance.setConstant (dcResonanceDb);
    dcSettings.gain.setConstant (0.0f);
}

void Waveshaper::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    dcFilter.prepare (newNumChannels, newSampleRate);
}

void Waveshaper::reset()
{
    dcFilter.reset();
}

void Waveshaper::setAlgorithm (int newAlgorithm)
{
    // Out-of-range values snap to the ends: 12 becomes polynomial5, -1 becomes hardClip.
    newAlgorithm = std::clamp (newAlgorithm, (int) Algorithm::hardClip, (int) Algorithm::polynomial5);
    if (newAlgorithm == algorithm)
        return;
    algorithm = newAlgorithm;
    // The old algorithm's output is still in the DC filter's memory, so it is cleared.
    reset();
}

void Waveshaper::process (float* data, std::size_t count, std::size_t channel, const WaveshaperParameters& parameters)
{
    const int n = (int) count;
    // Empty calls return before shaping or filtering.
    if (n <= 0)
        return;

    processBeforeFilter (data, count, parameters);
    if (dcFilterEnabled)
        dcFilter.process (data, count, channel, dcSettings);
}

void Waveshaper::processBeforeFilter (float* data, std::size_t count, const WaveshaperParameters& parameters) noexcept
{
    // In place, with unit gain and with the offset, as the audio path plays it.
    shapeBatches (data, 1.0f, data, (int) count, parameters, true);
}

void Waveshaper::processBeforeFilter (const float* source, float inputGain, float* out, std::size_t count,
                                      const WaveshaperParameters& parameters) noexcept
{
    shapeBatches (source, inputGain, out, (int) count, parameters, true);
}

BiquadFilter::Job Waveshaper::dcFilterJob (float* data) noexcept
{
    // A null filter tells the owner to skip the filter step while it is off.
    return { dcFilterEnabled ? &dcFilter : nullptr, data, dcSettings };
}

void Waveshaper::renderTransfer (float* data, int count, float strength, float depth, float period) noexcept
{
    WaveshaperParameters settings;
    settings.strength.setConstant (strength);
    settings.depth.setConstant (depth);
    settings.period.setConstant (period);
    settings.offset.setConstant (0.0f);
    // Shapes in chunks of at most WorkBuffer::capacity; a count of twice the capacity plus one
    // runs as two full chunks and then one value.
    for (int start = 0; start < count; start += (int) WorkBuffer::capacity)
    {
        float* part = data + start;
        shapeBatches (part, 1.0f, part, std::min (count - start, (int) WorkBuffer::capacity), settings, false);
    }
}

void Waveshaper::settleFilter (const WaveshaperParameters& parameters)
{
    // Shapes a single silent sample with the filter off to learn the constant that silence
    // becomes; the flag is restored afterwards.
    float rest = 0.0f;
    const bool filtering = dcFilterEnabled;
    dcFilterEnabled = false;
    process (&rest, 1, 0, parameters);
    dcFilterEnabled = filtering;
    // Silence through a filter at rest leaves it at rest, bit for bit: its memory is stored as
    // +0 whenever it falls below the silence threshold, never as -0.
    if (rest == 0.0f && dcFilter.atRest())
        return;

    // One pass over the whole stretch, longer than an engine block: the filter's arithmetic
    // differs at the seams of shorter passes.
    std::array<float, settleLength> settling;
    for (int c = 0; c < numChannels; ++c)
    {
        // Each channel's filter takes that constant and the output is thrown away; only the
        // filter's state matters.
        settling.fill (rest);
        dcFilter.process (settling.data(), settleLength, (std::size_t) c, dcSettings);
    }
}

void Waveshaper::shapeBatches (const float* source, float inputGain, float* out, int n, const WaveshaperParameters& parameters,
                               bool withOffset) noexcept
{
    // A constant zero depth adds nothing, so the ripple pass is skipped.
    const bool silentRipple = ! parameters.depth.useBuffer && parameters.depth.value == 0.0f;
    WaveshaperKernels::ShapeCall call;
    call.source = source;
    call.inputGain = inputGain;
    call.out = out;
    call.count = n;
    call.parameters = &parameters;
    call.algorithm = algorithm;
    call.ripple = rippleEnabled && algorithm != Algorithm::hardClip && ! silentRipple;
    call.withOffset = withOffset;
    kernelSet.shape (call);
}

bool Waveshaper::chooseKernels (FmLaneKernel::InstructionSet set) noexcept
{
    // upTo falls back to a narrower set, so a mismatch means `set` cannot run here; for example,
    // AVX-512 on an AVX2-only CPU yields AVX2.
    const auto chosen = WaveshaperKernels::upTo (set);
    if (chosen.set != set)
        return false;
    kernelSet = chosen;
    return true;
}
