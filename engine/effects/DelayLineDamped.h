#pragma once

#include "engine/effects/DelayLine.h"

#include "engine/blocks/BiquadFilter.h"

// A delay line whose fed-back signal passes a low-pass damping stage:
//   y = x + damping * (LP(x) - x)
// with the low-pass run per channel at the cutoff and resonance of the buffers below. The owner
// fills cutoff and damping (0 = no damping) for every call; resonance holds -3 dB.
class DelayLineDamped : public DelayLine
{
public:
    explicit DelayLineDamped (float maxDelayMs);

    void prepare (int newNumChannels, double newSampleRate) override;
    void reset() override;
    void processFeedback (float* block, std::size_t count, std::size_t channel, std::size_t offset) override;

    // For an owner that damps several lines side by side in one pass, as processFeedback
    // would: the low-pass's taps at these settings and the memory of its channel.
    VectorKit::BiquadTaps dampingTaps (float cutoffHz, float resonanceDb) noexcept { return filter.tapsFor (cutoffHz, resonanceDb, 0.0f); }
    VectorKit::BiquadState& dampingState (std::size_t channel) noexcept { return filter.sectionState (0, channel); }

    WorkBuffer cutoff { 3000.0f };    // Hz
    WorkBuffer resonance { -3.0f };   // dB
    WorkBuffer damping;               // 0..1

private:
    BiquadFilter filter { BiquadType::lowPass, 1 };
    WorkBuffer scratch;
};
