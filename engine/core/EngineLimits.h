#pragma once

// The engine's fixed sizes, named once; every buffer, table and loop that depends on one of them
// takes it from here.
namespace EngineLimits
{
    // The longest stretch one engine call renders; every engine buffer holds this many samples.
    // Longer host blocks are rendered as several engine blocks, so an instance's memory does
    // not grow with the host's block size.
    inline constexpr int maxBlockSize = 256;
    // Voices of the poly synth.
    inline constexpr int voiceCount = 14;
    // Steps of the motion sequencer.
    inline constexpr int stepCount = 16;
    // Operators of an FM voice.
    inline constexpr int operatorCount = 4;
}
