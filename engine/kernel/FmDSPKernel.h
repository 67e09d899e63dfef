#pragma once

#include "DSPKernel.h"

// The instrument's kernel: owns the parameter table and renders the instrument.
class FmDSPKernel : public DSPKernel
{
public:
    FmDSPKernel();

    void resetProcessing() override {}
    void setDiscreteParameter (int, float) override {}
    void process (int numSamples, int startOffset, int subBlockIndex) override;
};
