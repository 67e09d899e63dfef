#pragma once

#include "engine/blocks/HeldValues.h"
#include "engine/blocks/WorkBuffer.h"

// The per-sample note inputs of one voice, written by the poly synth every block. Whoever writes
// a buffer keeps its flag true, and forgets its held fill when writing it otherwise.
struct VoiceInputs
{
    float gateValue = 0.0f;       // 1 while the note is held, 0 after its note-off
    WorkBuffer gate;
    bool gateHolds = true; // no gate change inside the last block: `gate` holds one value
    HeldFill heldGate;
    float velocityValue = 0.0f;   // note-on velocity / 127, kept through the note-off
    WorkBuffer velocity;
    bool velocityHolds = true;    // no velocity change inside the last block: `velocity` holds one value
    HeldFill heldVelocity;
    WorkBuffer pitch;             // note number per sample
    // The held glide pitch the poly synth filled `pitch` with. The voice forgets it wherever
    // something else may have written `pitch` (its vibrato, slots routed to it, a reset).
    HeldFill heldPitch;
    WorkBuffer trigger;           // 1 where a new note starts, cleared every block
    std::size_t triggerEnd = 0;   // samples of `trigger` from here on are 0
};
