#pragma once

#include <cstdint>

// One held note as the voices see it. A velocity of 0 marks a note-off record.
struct HeldNote
{
    // Serials come from one counter shared by every instance in the process, so a voice can
    // tell a note it already started from a new press of the same key. Starts at 1; 0 is left
    // for records that belong to no note-on. Safe to call from any thread.
    static std::uint64_t takeSerial() noexcept;

    static float keyPositionOf (int note) noexcept { return (float) (note - 60) / 60.0f; }

    int note = 60;
    int velocity = 0;
    int channel = 0;
    float keyPosition = 0.0f; // (note - 60) / 60
    int startOffset = 0;      // sample position in its render call, 0..8192
    std::uint64_t serial = 0;
    bool released = false; // key up while the sustain pedal holds it
};
