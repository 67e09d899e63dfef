#pragma once

#include "engine/blocks/ProcessBlock.h"

#include <cstddef>

// Peak level per channel over the last windowLength samples, in dB. With offsetAndFloor the
// level is shifted by +100 and floored at 0, so full scale reads 100 and silence 0; without it
// silence reads -120. The samples pass unchanged.
class PeakMeter : public MultiChannelProcessBlock<ProcessBlockParameters>
{
public:
    static constexpr int maxChannels = 2;

    void process (float* data, std::size_t count, std::size_t channel, const ProcessBlockParameters& parameters) override;

    // Longer than an engine block: the level falls back only after the window has passed.
    static constexpr std::size_t windowLength = 1024;

    alignas (64) float history[maxChannels][windowLength] {};
    float levels[maxChannels] = { 0.0f, 0.0f };
    bool offsetAndFloor = true;
};
