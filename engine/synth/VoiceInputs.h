#pragma once

#include "engine/blocks/WorkBuffer.h"

// The per-sample note inputs of one voice, written by the poly synth every block.
struct VoiceInputs
{
    float gateValue = 0.0f;       // 1 while the note is held, 0 after its note-off
    WorkBuffer gate;
    float velocityValue = 0.0f;   // note-on velocity / 127, kept through the note-off
    WorkBuffer velocity;
    bool velocityHolds = true;    // no velocity change inside the last block: `velocity` holds one value
    WorkBuffer pitch;             // note number per sample
    WorkBuffer trigger;           // 1 where a new note starts, cleared every block
};
