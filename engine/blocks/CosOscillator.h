#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/Phasor.h"
#include "engine/blocks/ProcessBlock.h"

#include <cstddef>

struct CosOscillatorParameters
{
    BlockParameter frequency;       // Hz
    BlockParameter phaseModulation; // cycles; only the buffer is read, and only when it is set
};

// cos(2 pi (phase + modulation)): a modulation of 1.0 shifts the phase by one whole period.
class CosOscillator : public MultiChannelProcessBlock<CosOscillatorParameters>
{
public:
    void prepare (int newNumChannels, double newSampleRate) override;
    void reset() override;
    void process (float* data, std::size_t count, std::size_t channel,
                  const CosOscillatorParameters& parameters) override;
    // For owners that run the phase themselves and fuse the rest into their own pass.
    Phasor& getPhasor() noexcept { return phasor; }

private:
    Phasor phasor;
};
