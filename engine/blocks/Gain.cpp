#include "engine/blocks/Gain.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <cmath>

void Gain::apply (const float* source, float* out, std::size_t count, const GainParameters& parameters)
{
    const int n = (int) count;
    if (float factor = 1.0f; heldFactor (parameters.gain, count, factor))
    {
        VectorKit::multiplyConstant (out, source, factor, n);
        return;
    }

    VectorKit::multiplyConstant (linearGain.get(), parameters.gain.buffer, (float) decibelFactor, n);
    VectorKit::exp (linearGain.get(), linearGain.get(), n);
    VectorKit::multiply (out, source, linearGain.get(), n);
}

bool Gain::heldFactor (const BlockParameter& gain, std::size_t count, float& factor) noexcept
{
    if (! gain.useBuffer)
    {
        factor = (float) std::exp ((double) gain.value * decibelFactor);
        return true;
    }

    // A level that holds for the block converts once, on the buffer's kernel, so it scales alike.
    if (count == 0 || ! (gain.holds || VectorKernels::allEqual (gain.buffer, count)))
        return false;
    factor = VectorKernels::exp (gain.buffer[0] * (float) decibelFactor);
    return true;
}
