#include "engine/blocks/Gain.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <cmath>

void Gain::apply (const float* source, float* out, std::size_t count, const GainParameters& parameters)
{
    const int n = (int) count;

    if (! parameters.gain.useBuffer)
    {
        const auto factor = (float) std::exp ((double) parameters.gain.value * decibelFactor);
        VectorKit::multiplyConstant (out, source, factor, n);
        return;
    }

    // A level that holds for the block converts once, on the same kernel, so it scales alike.
    if (n > 0 && VectorKernels::allEqual (parameters.gain.buffer, count))
    {
        VectorKit::multiplyConstant (out, source, heldFactor (parameters.gain.buffer[0]), n);
        return;
    }
    VectorKit::multiplyConstant (linearGain.get(), parameters.gain.buffer, (float) decibelFactor, n);
    VectorKit::exp (linearGain.get(), linearGain.get(), n);
    VectorKit::multiply (out, source, linearGain.get(), n);
}

float Gain::heldFactor (float decibels) noexcept
{
    return VectorKernels::exp (decibels * (float) decibelFactor);
}
