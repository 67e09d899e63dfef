#pragma once

#include "engine/blocks/FmLanes.h"

#include <cstddef>

// The delay's ping-pong step in one pass: channel 0 hears lineA at weight w = (stereo + 1) / 2
// and lineB for the rest (channel 1 the other way round); both taps are then scaled by the
// feedback, and lineA's next input is the dry input plus lineB's fed-back tap.
namespace PingPong
{
    struct Step
    {
        float* a = nullptr; // lineA's tap, then its fed-back tap
        float* b = nullptr; // lineB's tap, then its fed-back tap
        bool nearIsA = true;
        const float* stereo = nullptr;
        const float* feedback = nullptr;
        float* in = nullptr;
        float* out = nullptr;
        float* toWrite = nullptr;
        std::size_t count = 0;
        float dryGain = 0.0f, wetGain = 0.0f;
    };
    using Function = void (*) (const Step& step) noexcept;

    // The wet signal goes to `out`; only `in` and `out` may be one buffer.
    void crossTaps (const Step& step) noexcept;
    // The wet signal goes straight into its blend with the input (`in`) at the gains.
    void crossTapsBlended (const Step& step) noexcept;
    // The same two eight samples at a time; defined where the build compiles its AVX2 unit
    // (x86-64), to be called only on a CPU that runs AVX2. Same values.
    void crossTapsAvx2 (const Step& step) noexcept;
    void crossTapsBlendedAvx2 (const Step& step) noexcept;

    struct Functions
    {
        Function apart = crossTaps;
        Function blended = crossTapsBlended;
    };
    // The widest pair `set`, this CPU and this build allow; pick it outside the audio thread.
    Functions forSet (FmLaneKernel::InstructionSet set) noexcept;
}
