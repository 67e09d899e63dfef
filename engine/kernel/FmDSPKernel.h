#pragma once

#include "DSPKernel.h"

#include "../parameters/ModulationDestinations.h"

// The instrument's kernel: owns the parameter table and renders the instrument.
class FmDSPKernel : public DSPKernel
{
public:
    FmDSPKernel();

    void resetProcessing() override {}
    void setDiscreteParameter (int, float) override {}
    // Destinations that drive the voice's own buffers bind to no parameter: "Volume" is the
    // voice's level, not the master "Volume" parameter of the same name.
    std::string modulationDestinationName (const std::string& name) const override
    {
        return destinationParameterName (name);
    }
    void process (int numSamples, int startOffset, int subBlockIndex) override;
};
