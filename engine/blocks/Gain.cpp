#include "engine/blocks/Gain.h"

#include "engine/vector/VectorKit.h"

#include <cmath>

void Gain::process (float* data, std::size_t count, const GainParameters& parameters)
{
    const int n = (int) count;

    if (! parameters.gain.useBuffer)
    {
        const auto factor = (float) std::exp ((double) parameters.gain.value * decibelFactor);
        VectorKit::multiplyConstant (data, data, factor, n);
        return;
    }

    VectorKit::multiplyConstant (linearGain.get(), parameters.gain.buffer, (float) decibelFactor, n);
    VectorKit::exp (linearGain.get(), linearGain.get(), n);
    VectorKit::multiply (data, data, linearGain.get(), n);
}
