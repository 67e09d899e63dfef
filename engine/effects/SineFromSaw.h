#pragma once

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
}
