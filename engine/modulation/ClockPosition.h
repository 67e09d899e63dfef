#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// A song position in quarter notes, carried from the host's last report through the samples
// that follow it. A sample's position is computed from its distance to the report instead of
// by summing per-sample increments, so however a host block is cut into sub-blocks a given
// sample gets the same position, bit for bit. The distance is divided last, so a step boundary
// that falls exactly on a sample (every other sixteenth at 120 bpm and 44.1 kHz) is met
// exactly instead of missing by a rounding error.
struct ClockPosition
{
    // A position the host could not state (NaN, infinite) counts as the song's start.
    void moveTo (double beats) noexcept
    {
        origin = std::isfinite (beats) ? beats : 0.0;
        elapsed = 0;
    }

    void skip (int samples) noexcept { elapsed += samples; }
    void advance() noexcept { ++elapsed; }

    // The position scaled by `unitsPerBeat` (1 for quarter notes, 96 for ticks, ...).
    double at (double unitsPerBeat, double bpm, double sampleRate) const noexcept
    {
        return unitsPerBeat * origin + (double) elapsed * bpm * unitsPerBeat / (60.0 * sampleRate);
    }

    // floor of `at`. A position the host rounded to a hair below a boundary that falls on a
    // sample still counts on that sample: the margin is far below a sample's share of a tick.
    std::int64_t indexAt (double unitsPerBeat, double bpm, double sampleRate) const noexcept;

    double origin = 0.0;
    std::int64_t elapsed = 0;
};

// floor(x) as an index; saturates far outside the 64-bit range and treats NaN as 0, so a wild
// song position never reaches an undefined conversion.
inline std::int64_t floorToIndex (double x) noexcept
{
    constexpr double limit = 9.0e18;
    if (! (x == x))
        return 0;
    if (x >= limit)
        return (std::int64_t) limit;
    if (x <= -limit)
        return -(std::int64_t) limit;
    return (std::int64_t) std::floor (x);
}

inline std::int64_t ClockPosition::indexAt (double unitsPerBeat, double bpm, double sampleRate) const noexcept
{
    constexpr double margin = 1.0e-6;
    return floorToIndex (at (unitsPerBeat, bpm, sampleRate) + margin);
}

// A host tempo the engine can divide by: finite and above zero. Anything else keeps `previous`.
inline double usableTempo (double bpm, double previous) noexcept
{
    return std::isfinite (bpm) && bpm > 0.0 ? bpm : previous;
}

// A length in samples as a whole count, at least one sample and never beyond the 32-bit range,
// so a rate of zero or an absurd tempo cannot stall or overflow the counters that use it.
inline std::int32_t wholeSamples (double samples) noexcept
{
    constexpr double longest = (double) std::numeric_limits<std::int32_t>::max();
    if (! (samples >= 1.0))
        return 1;
    if (samples >= longest)
        return std::numeric_limits<std::int32_t>::max();
    return (std::int32_t) samples;
}
