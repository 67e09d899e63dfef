#pragma once

#include "engine/core/FmParameterIds.h"
#include "engine/effects/EffectPasses.h"
#include "engine/effects/EffectSleep.h"
#include "engine/effects/SineFromSaw.h"

#include "engine/blocks/DryWet.h"
#include "engine/modulation/Lfo.h"

struct SimpleTremoloParameters
{
    BlockParameter rate;     // Hz
    BlockParameter amount;   // percent
};

// Multiplies the signal by 1 + a sine LFO (a gain swinging between 0 and 2) and blends that
// with the dry signal by the amount. Both channels share one LFO phase; channel 0 goes first.
class SimpleTremolo : public MultiChannelProcessBlock<SimpleTremoloParameters>
{
public:
    static constexpr int stateId = FmParameterId::TremoloState;

    explicit SimpleTremolo (RandomSource& random);

    // Restarts the LFO.
    void prepare (int newNumChannels, double newSampleRate) override;
    void process (float* data, std::size_t count, std::size_t channel, const SimpleTremoloParameters& parameters) override;
    // The whole block: every channel of the list up to the prepared count, channel 0 first.
    // While the input and everything the effect holds are silent it sleeps (see EffectSleep).
    void processChannels (std::span<float* const> channels, std::size_t count, const SimpleTremoloParameters& parameters);
    // True while a block would change nothing: asleep or off.
    bool isIdle() const noexcept;
    // A block nobody hears: the LFO moves on as if it had been rendered.
    void skip (std::size_t count, const BlockParameter& rate);

    // "TremoloState": on when the value rounds to 1. While off the LFO stands still.
    void setDiscreteParameter (int id, float value) noexcept;

    bool enabled = true;
    EffectSleep sleep;

private:
    const float* renderWave (std::size_t count, std::size_t channel, const BlockParameter& rate);
    void apply (float* data, std::size_t count, const float* wave, const float* amount) noexcept;

    KeltroDSP::DryWet dryWet;
    Lfo lfo;
    // Its sine, as widely as this CPU allows.
    SineFromSaw::Function sineFromPhases = SineFromSaw::fromPhases;
    EffectPasses::Functions passes = EffectPasses::baseline;

    WorkBuffer lfoOutput;
    WorkBuffer wet;
    WorkBuffer constantSlots[2];
};
