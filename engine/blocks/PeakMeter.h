#pragma once

#include "engine/blocks/FmLanes.h"
#include "engine/blocks/ProcessBlock.h"

#include <cstddef>
#include <limits>

// Peak level per channel over the last windowLength samples, in dB. With offsetAndFloor the
// level is shifted by +100 and floored at 0, so full scale reads 100 and silence 0; without it
// silence reads -120. The samples pass unchanged.
class PeakMeter : public MultiChannelProcessBlock<ProcessBlockParameters>
{
public:
    static constexpr int maxChannels = 2;

    void process (float* data, std::size_t count, std::size_t channel, const ProcessBlockParameters& parameters) override;
    // Scales the samples in place as VectorKit::scaleKeepingFinite does and meters the result,
    // in one pass over them. True when a result was not finite (and written as 0).
    bool scaleAndProcess (float* data, std::size_t count, std::size_t channel, float first, float second) noexcept;

    // scaleAndProcess's pass (PeakMeterBatches.h) over `pieces` runs of `count` samples, the peak
    // of each into peaks[piece], once per instruction set; every set gives the same bits. The
    // widest this CPU runs is picked on construction; chooseSet is for tests.
    using ScaleAndPeak = void (*) (float* data, float* copy, float first, float second, std::size_t count,
                                   std::size_t pieces, float* peaks, bool& fault) noexcept;
    static void scaleAndPeakPortable (float* data, float* copy, float first, float second, std::size_t count,
                                      std::size_t pieces, float* peaks, bool& fault) noexcept;
    static void scaleAndPeakAvx2 (float* data, float* copy, float first, float second, std::size_t count,
                                  std::size_t pieces, float* peaks, bool& fault) noexcept;
    static void scaleAndPeakAvx512 (float* data, float* copy, float first, float second, std::size_t count,
                                    std::size_t pieces, float* peaks, bool& fault) noexcept;
    // The widest set this CPU and build run, no wider than `widest`; the set taken.
    FmLaneKernel::InstructionSet chooseSet (FmLaneKernel::InstructionSet widest) noexcept;

    PeakMeter() { chooseSet (FmLaneKernel::InstructionSet::avx512); }

    // Longer than an engine block: the level falls back only after the window has passed.
    static constexpr std::size_t windowLength = 1024;
    // The window's peak is the largest of its segments' peaks, so a block rescans only the
    // segments it wrote into.
    static constexpr std::size_t segmentLength = 64;
    static constexpr std::size_t segmentCount = windowLength / segmentLength;

    // The last windowLength samples of each channel, as a ring that sample `position` is written to next.
    alignas (64) float history[maxChannels][windowLength] {};
    std::size_t position[maxChannels] = { 0, 0 };
    float segmentPeaks[maxChannels][segmentCount] {};
    float levels[maxChannels] = { 0.0f, 0.0f };
    // The window's last peak and its level in dB: a peak that stays in view needs no logarithm.
    float levelPeaks[maxChannels] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
    float peakDecibels[maxChannels] = { 0.0f, 0.0f };
    bool offsetAndFloor = true;

private:
    // The level from the channel's segment peaks.
    void updateLevel (std::size_t channel) noexcept;

    ScaleAndPeak scaleAndPeak = scaleAndPeakPortable;
};
