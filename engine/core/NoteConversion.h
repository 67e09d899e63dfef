#pragma once

#include <cmath>

// MIDI note numbers and frequencies: note 0 is 8.175799 Hz, note 69 is 440 Hz.
// -1500 stands for "no frequency" (0 Hz or below).
inline constexpr float kNoFrequencyNote = -1500.0f;

inline float noteToFrequency (float note) noexcept
{
    if (note <= kNoFrequencyNote)
        return 0.0f;
    if (note > 1499.0f)
        note = 1499.0f;
    return 8.175799f * std::exp (0.057762265f * note);
}

inline float frequencyToNote (float frequency) noexcept
{
    if (! (frequency > 0.0f))
        return kNoFrequencyNote;
    return 17.31234f * std::log (0.1223122f * frequency);
}
