#include "FmDSPKernel.h"

#include "../parameters/FmParameterList.h"
#include "../vector/VectorKit.h"

FmDSPKernel::FmDSPKernel()
{
    bindParameterList (std::make_unique<FmParameterList>());
    for (auto* p : parameterList->hostParameters)
        setParameter (p->id, p->defaultValue, 0);
    defaultsApplied = true;
}

void FmDSPKernel::process (int numSamples, int startOffset, int subBlockIndex)
{
    DSPKernel::process (numSamples, startOffset, subBlockIndex);

    if (outputChannels == nullptr)
        return;
    for (int c = 0; c < numChannels; ++c)
        if (outputChannels[c] != nullptr)
            VectorKit::zero (outputChannels[c] + startOffset, numSamples);
}
