#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/DryWet.h"
#include "engine/blocks/FmLanes.h"

#include <cstddef>

struct WaveshaperParameters;

// The drive stage's per-sample passes, compiled once per instruction set: the waveshaper's
// offset, curve and ripple, and the final tanh with the dry/wet blend. Every unit gives the same
// bits (the same operations per lane, no fused multiply-adds); the wide ones just take 8 or 16
// samples an instruction. Pick them outside the audio thread.
struct WaveshaperKernels
{
    // out[i] = shaped (source[i] * inputGain); out may be source.
    struct ShapeCall
    {
        const float* source = nullptr;
        float inputGain = 1.0f;
        float* out = nullptr;
        int count = 0;
        const WaveshaperParameters* parameters = nullptr;
        int algorithm = 0;
        bool ripple = false;
        bool withOffset = true;
    };
    using Shape = void (*) (const ShapeCall& call) noexcept;
    // As KeltroDSP::blendSaturated.
    using Blend = void (*) (const float* dry, const float* wet, float* out, std::size_t count, const BlockParameter& mix) noexcept;

    // The widest kernels this CPU and build run, no wider than `widest`.
    static WaveshaperKernels upTo (FmLaneKernel::InstructionSet widest) noexcept;

    Shape shape = shapePortable;
    Blend blendSaturated = KeltroDSP::blendSaturated;
    FmLaneKernel::InstructionSet set = FmLaneKernel::InstructionSet::portable;

    static void shapePortable (const ShapeCall& call) noexcept;
    static void shapeAvx2 (const ShapeCall& call) noexcept;
    static void shapeAvx512 (const ShapeCall& call) noexcept;
    static void blendSaturatedAvx2 (const float* dry, const float* wet, float* out, std::size_t count, const BlockParameter& mix) noexcept;
    static void blendSaturatedAvx512 (const float* dry, const float* wet, float* out, std::size_t count, const BlockParameter& mix) noexcept;
};
