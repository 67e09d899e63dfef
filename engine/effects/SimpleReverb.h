#pragma once

#include "engine/core/FmParameterIds.h"
#include "engine/effects/DelayLine.h"
#include "engine/effects/EffectSleep.h"
#include "engine/effects/Reverb.h"
#include "engine/effects/StereoBiquad.h"

#include "engine/blocks/BiquadFilter.h"
#include "engine/blocks/DryWet.h"

#include <span>

struct SimpleReverbParameters
{
    BlockParameter preDelay;   // ms
    BlockParameter lowCut;     // Hz
    BlockParameter length;     // s
    BlockParameter mix;        // percent
    BlockParameter colour;     // Hz
};

// The effects chain's reverb: each channel is low-cut and pre-delayed, both feed the delay
// network, and the network's output (at 0.7) is blended with the dry signal. It handles both
// channels in one call, so it is driven through processChannels rather than per channel.
class SimpleReverb : public MultiChannelProcessBlock<SimpleReverbParameters>
{
public:
    static constexpr int stateId = FmParameterId::ReverbState;
    static constexpr float preDelayLengthMs = 400.0f;
    static constexpr float dampingPercent = 70.0f;
    static constexpr float wetGain = 0.7f;

    void prepare (int newNumChannels, double newSampleRate) override;
    // Clears the filter, the network and the pre-delay.
    void reset() override;
    // Does nothing: see processChannels.
    void process (float* data, std::size_t count, std::size_t channel, const SimpleReverbParameters& parameters) override;

    // Processes in place the first channels of the list, at most two and at most as many as
    // were prepared. Does nothing before prepare. While the input and everything the reverb
    // holds are silent it sleeps (see EffectSleep).
    void processChannels (std::span<float* const> channels, std::size_t count, const SimpleReverbParameters& parameters);
    // True while a block would change nothing: asleep, or off with its memory already cleared.
    bool isIdle() const noexcept;
    // A block nobody hears: the loop gain moves on to the length's as if it had been rendered.
    void skip (const BlockParameter& length);

    // "ReverbState": on when the value rounds to 1.
    void setDiscreteParameter (int id, float value) noexcept;

    bool enabled = true;
    EffectSleep sleep;

private:
    bool previousEnabled = false;
    KeltroDSP::Reverb reverb;
    KeltroDSP::DryWet dryWet;
    DelayLine preDelay { preDelayLengthMs };
    BiquadFilter lowCut { BiquadType::highPass, 1 };
    // Its two channels, as widely as this CPU allows.
    StereoBiquad::SectionLanes lowCutLanes = StereoBiquad::section;
    StereoBiquad::FreeResponse lowCutResponse;

    WorkBuffer damping { dampingPercent };
    // Each channel low-cut, as it goes into the pre-delay.
    WorkBuffer lowCutOutput[2];
    WorkBuffer preDelaySeconds;
    // Each channel's network input, then its output.
    WorkBuffer work[2];
    WorkBuffer constantSlots[5];
};
