#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/Gain.h"
#include "engine/blocks/Waveshaper.h"
#include "engine/blocks/WorkBuffer.h"

#include <cstddef>

// The settings of one drive-stage call. Each slot takes the voice's buffer when it has one.
struct DriveStageParameters
{
    BlockParameter drive;   // dB
    BlockParameter blend;   // percent: 0 dry, 50 both at full level, 100 shaped only
    WaveshaperParameters shaper;
};

// A voice's drive and waveshaper: gain, waveshaper with ripple and DC blocker, a final tanh and
// a dry/wet blend (full level at the centre, straight gains). Switched off it leaves the voice
// signal untouched, and keeps its state.
class DriveStage
{
public:
    virtual ~DriveStage() = default;

    // One channel at the given rate, with ripple, DC blocker and linear blend gains.
    void prepare (double sampleRate);
    // After a voice reset the next processed block settles the DC filter again.
    void reset() noexcept { settled = false; }
    void process (float* voice, std::size_t count, const DriveStageParameters& parameters);
    // process in two steps around the waveshaper's DC filter (dcFilterJob), for owners that run
    // the filters of several voices together: shape (false, doing nothing, while switched off),
    // then the filter's call, then blendShaped.
    bool shape (const float* voice, std::size_t count, const DriveStageParameters& parameters);
    BiquadFilter::Job dcFilterJob() noexcept { return waveshaper.dcFilterJob (wet.get()); }
    void blendShaped (float* voice, std::size_t count, const DriveStageParameters& parameters);

    // "WaveshaperState".
    void switchOn (bool on) noexcept { enabled = on; }
    // "WaveshaperAlgorithm", 0 to 8.
    void setAlgorithm (int algorithm) { waveshaper.setAlgorithm (algorithm); }

    bool enabled = false;
    Waveshaper waveshaper;
    Gain drive;

private:
    WorkBuffer wet;
    bool settled = false;
};
