#pragma once

#include "engine/core/LinearRamp.h"

#include <array>
#include <atomic>
#include <cstdint>

// Shapes a value in -1..+1 with a bipolar curve; an amount of 0 leaves it unchanged.
inline float bipolarCurve (float a, float b) noexcept
{
    if (b == 0.0f)
        return a;
    const float magnitude = a < 0.0f ? -a : a;
    return (a - a * b) / (b - 2.0f * b * magnitude + 1.0f);
}

// The per-channel expression smoothers of a multi-channel (MPE-style) controller: five ramps
// for each MIDI channel, of which the voices use pitch bend, pressure and slide. The MIDI side
// publishes new targets through the setters; each voice moves and renders the ramps of its
// note's channel on the audio thread (LinearRamp::startIfChanged, LinearRamp::render).
class ChannelExpressionBank
{
public:
    static constexpr int numChannels = 16;
    static constexpr int rampsPerChannel = 5;
    using ChannelValues = std::array<float, numChannels>;

    enum Ramp
    {
        pitchBendRamp = 1, // semitones
        pressureRamp = 2,  // 0..1
        slideRamp = 3      // 0..1
    };

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Publish one value per channel, shaped by bipolarCurve; a channel's smoother is only told
    // when its value differs from the one it was last given.
    void setPitchBends (const ChannelValues& values, float curve) noexcept { publish (pitchBendRamp, values, curve); }
    void setSlides (const ChannelValues& values, float curve) noexcept { publish (slideRamp, values, curve); }
    void setPressures (const ChannelValues& values, float curve) noexcept { publish (pressureRamp, values, curve); }

    // Counts the setters' calls that published to any smoother: while it stands still and every
    // ramp rests, a render call finds nothing new.
    std::uint32_t publications() const noexcept { return publicationCount.load (std::memory_order_acquire); }

    // channel 0..15 (0 = MIDI channel 1), ramp 0..rampsPerChannel - 1
    LinearRamp& getRamp (int channel, int ramp) noexcept { return ramps[(std::size_t) channel][(std::size_t) ramp]; }

private:
    void publish (Ramp ramp, const ChannelValues& values, float curve) noexcept;

    double sampleRate = 44100.0;
    std::array<std::array<LinearRamp, rampsPerChannel>, numChannels> ramps;
    std::atomic<std::uint32_t> publicationCount { 0 };
};
