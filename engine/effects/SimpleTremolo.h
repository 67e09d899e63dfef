#pragma once

#include "../blocks/DryWet.h"
#include "../modulation/Lfo.h"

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
    static constexpr int stateId = 164;

    explicit SimpleTremolo (RandomSource& random);

    // Restarts the LFO.
    void prepare (int newNumChannels, double newSampleRate) override;
    void process (float* data, std::size_t count, std::size_t channel, const SimpleTremoloParameters& parameters) override;

    // "TremoloState": on when the value rounds to 1. While off the LFO stands still.
    void setDiscreteParameter (int id, float value) noexcept;

    bool enabled = true;

private:
    KeltroDSP::DryWet dryWet;
    Lfo lfo;

    WorkBuffer lfoOutput;
    WorkBuffer wet;
    WorkBuffer constantSlots[2];
};
