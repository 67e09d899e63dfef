#pragma once

#include "engine/blocks/FmLanes.h"

#include <cstddef>

// The sine the chorus and tremolo LFOs play, made from the LFO's rising saw: a saw value s
// (-1..1, twice the phase minus one) gives sin(2 pi phase - pi/2) = cos(pi s). Knowing that the
// argument lies within one turn, a short polynomial does what the general sine needs a range
// reduction for; it stays within 2.4e-7 of the exact sine (every float phase checked).
namespace SineFromSaw
{
    // The sine of `count` phases (0..1), each made a saw value first: the LFO's rising saw and
    // its sine in one pass. `output` may be `phases`.
    void fromPhases (float* output, const float* phases, std::size_t count) noexcept;
    // The same values eight at a time; defined where the build compiles its AVX2 unit (x86-64),
    // to be called only on a CPU that runs AVX2.
    void fromPhasesAvx2 (float* output, const float* phases, std::size_t count) noexcept;
    // Sixteen at a time; defined where the build compiles its AVX-512 unit (x86-64), to be called
    // only on a CPU that runs AVX-512 foundation.
    void fromPhasesAvx512 (float* output, const float* phases, std::size_t count) noexcept;

    using Function = void (*) (float* output, const float* phases, std::size_t count) noexcept;
    // The widest of them `set`, this CPU and this build allow; pick it outside the audio thread.
    Function forSet (FmLaneKernel::InstructionSet set) noexcept;
}
