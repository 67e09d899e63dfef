#pragma once

#include "engine/core/FmParameterIds.h"
#include "engine/effects/DelayLine.h"
#include "engine/effects/EffectPasses.h"
#include "engine/effects/EffectSleep.h"
#include "engine/effects/SineFromSaw.h"
#include "engine/effects/StereoBiquad.h"

#include "engine/blocks/BiquadFilter.h"
#include "engine/blocks/DryWet.h"
#include "engine/modulation/Lfo.h"

struct SimpleChorusParameters
{
    BlockParameter time;       // ms
    BlockParameter rate;       // Hz
    BlockParameter feedback;   // fraction
    BlockParameter depth;      // percent
    BlockParameter mix;        // percent
};

// One modulated delay line per channel: the delay swings around the set time under a sine LFO
// (up to +-20 % at full depth), the right channel half a cycle ahead of the left. The delayed
// signal is high-passed at 250 Hz before it is heard and fed back, which keeps even the highest
// feedback free of a growing low end. Channel 0 must be processed before channel 1 in a block.
class SimpleChorus : public MultiChannelProcessBlock<SimpleChorusParameters>
{
public:
    static constexpr int stateId = FmParameterId::ChorusState;
    static constexpr float lineLengthMs = 1000.0f;
    static constexpr float highPassFrequency = 250.0f;

    explicit SimpleChorus (RandomSource& random);

    // Restarts the LFO and clears the line and the filter.
    void prepare (int newNumChannels, double newSampleRate) override;
    // Clears the line and the filter; the LFO runs on from its phase.
    void reset() override;
    void process (float* data, std::size_t count, std::size_t channel, const SimpleChorusParameters& parameters) override;
    // The whole block: every channel of the list up to the prepared count, channel 0 first.
    // While the input and everything the effect holds are silent it sleeps (see EffectSleep).
    void processChannels (std::span<float* const> channels, std::size_t count, const SimpleChorusParameters& parameters);
    // True while a block would change nothing: asleep, or off with its memory already cleared.
    bool isIdle() const noexcept;
    // A block nobody hears: the LFO moves on as if it had been rendered.
    void skip (std::size_t count, const BlockParameter& rate);

    // "ChorusState": on when the value rounds to 1.
    void setDiscreteParameter (int id, float value) noexcept;

    bool enabled = true;
    EffectSleep sleep;

private:
    // One or two channels side by side, the first being channel firstChannel.
    void render (std::span<float* const> channels, std::size_t count, std::size_t firstChannel, const SimpleChorusParameters& parameters);

    Lfo lfo;
    // Its sine, as widely as this CPU allows.
    SineFromSaw::Function sineFromPhases = SineFromSaw::fromPhases;
    DelayLine line { lineLengthMs };
    BiquadFilter highPass { BiquadType::highPass, 1 };
    // Its two channels, as widely as this CPU allows.
    StereoBiquad::SectionLanes highPassLanes = StereoBiquad::section;
    StereoBiquad::FreeResponse highPassResponse;
    EffectPasses::Functions passes = EffectPasses::baseline;
    KeltroDSP::DryWet dryWet;
    bool previousEnabled = false;

    WorkBuffer modulatedTime[2];
    WorkBuffer delayed[2];
    // Channel 0's sine in this block, which channel 1 follows.
    WorkBuffer firstWave;
    WorkBuffer toWrite[2];
    WorkBuffer constantSlots[4];
};
