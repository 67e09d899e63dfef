#pragma once

#include "engine/core/FmParameterIds.h"
#include "engine/effects/DelayLine.h"
#include "engine/effects/EffectPasses.h"
#include "engine/effects/EffectSleep.h"
#include "engine/effects/StereoBiquad.h"

#include "engine/blocks/BiquadFilter.h"
#include "engine/blocks/DryWet.h"

struct SimpleDelayParameters
{
    BlockParameter feedback;      // fraction 0..1
    BlockParameter mix;           // percent
    BlockParameter syncTime;      // whole notes
    BlockParameter freeTime;      // ms
    BlockParameter lowPass;       // Hz
    BlockParameter highPass;      // Hz
    BlockParameter stereo;        // -1..1
};

// The effects chain's echo: a free or tempo-synced delay with a high-pass and a low-pass inside
// the feedback loop and an optional ping-pong between two lines.
//
// In ping-pong mode lineA carries the input and every other repeat, lineB the repeats in between;
// the stereo control weighs the two lines' taps into each channel (at +1 channel 0 hears the odd
// echoes and channel 1 the even ones). Each channel has its own rings and filter state.
class SimpleDelay : public MultiChannelProcessBlock<SimpleDelayParameters>
{
public:
    static constexpr int stateId = FmParameterId::DelayState;
    static constexpr int pingPongId = FmParameterId::DelayPingPong;
    static constexpr int syncModeId = FmParameterId::DelaySyncMode;
    static constexpr float lineLengthMs = 2100.0f;

    void prepare (int newNumChannels, double newSampleRate) override;
    // Clears both lines and both filters.
    void reset() override;
    void process (float* data, std::size_t count, std::size_t channel, const SimpleDelayParameters& parameters) override;
    // The whole block: every channel of the list up to the prepared count, channel 0 first.
    // While the input and everything the effect holds are silent it sleeps (see EffectSleep).
    void processChannels (std::span<float* const> channels, std::size_t count, const SimpleDelayParameters& parameters);
    // True while a block would change nothing: asleep, or off with its memory already cleared.
    bool isIdle() const noexcept;

    // "DelayState", "DelayPingPong" and "DelaySyncMode": on when the value rounds to 1.
    void setDiscreteParameter (int id, float value) noexcept;
    void setTempo (float bpm) noexcept { tempo = bpm; }

    bool enabled = true;
    EffectSleep sleep;
    bool pingPong = true;
    bool synced = true;
    float tempo = 120.0f;

private:
    // One or two channels side by side, the first being channel firstChannel.
    void render (std::span<float* const> channels, std::size_t count, std::size_t firstChannel, const SimpleDelayParameters& parameters);
    void filterLoop (std::span<float* const> blocks, std::size_t count, std::size_t firstChannel,
                     const BlockParameter& highPassFrequency, const BlockParameter& lowPassFrequency);

    bool previousEnabled = false;
    DelayLine lineA { lineLengthMs };
    DelayLine lineB { lineLengthMs };
    KeltroDSP::DryWet dryWet;
    BiquadFilter lowPass { BiquadType::lowPass, 1 };
    BiquadFilter highPass { BiquadType::highPass, 1 };
    // The loop filters in turn, as widely as this CPU allows.
    StereoBiquad::InTurnLanes loopFilterLanes = StereoBiquad::inTurnPortable;
    EffectPasses::Functions passes = EffectPasses::baseline;

    WorkBuffer delayTime;
    WorkBuffer lineAOutput[2];
    WorkBuffer lineBOutput[2];
    // What goes into lineB where its ring wraps.
    WorkBuffer lineBInput[2];
    WorkBuffer toWrite[2];
    WorkBuffer wet[2];
    WorkBuffer constantSlots[5];
};
