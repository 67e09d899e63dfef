/*
 * Converts a gain in dB to a linear factor and multiplies samples by it. When the gain holds for
 * the block, heldFactorOf yields one factor, cached in lastConversion by the level's bits and its
 * conversion path, and apply scales by it as a constant. Otherwise each sample's dB is scaled by
 * decibelFactor and exponentiated in linearGain, then multiplied in.
 */
#include "engine/blocks/Gain.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <bit>
#include <cmath>

void Gain::apply (const float* source, float* out, std::size_t count, const GainParameters& parameters)
{
    const int n = (int) count;
    if (n == 0)
        return;

    if (float factor = 1.0f; heldFactorOf (parameters.gain, count, factor))
    {
        VectorKit::multiplyConstant (out, source, factor, n);
        return;
    }
    // Per sample: dB times ln(10)/20, then exp, gives 10^(dB/20); -6 dB gives about 0.501.
    VectorKit::multiplyConstant (linearGain.get(), parameters.gain.buffer, (float) decibelFactor, n);
    VectorKit::exp (linearGain.get(), linearGain.get(), n);
    VectorKit::multiply (out, source, linearGain.get(), n);
}

float Gain::heldFactor (float decibels) noexcept
{
    return VectorKernels::exp (decibels * (float) decibelFactor);
}

bool Gain::heldFactorOf (const BlockParameter& gain, std::size_t count, float& factor) noexcept
{
    if (! gain.useBuffer)
    {
        // A constant converts in double through std::exp, a held buffer through heldFactor's
        // kernel.
        factor = convertedOnce (gain.value, true);
        return true;
    }
    // A level that holds for the block converts once, on the same kernel, so it scales alike.
    if (! (gain.holds || VectorKernels::allEqual (gain.buffer, count)))
        return false;
    factor = convertedOnce (gain.buffer[0], false);
    return true;
}

float Gain::convertedOnce (float decibels, bool fromConstant) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (decibels);
    auto& last = lastConversion;
    // Keyed by bits, so 0 and -0 dB convert separately; switching path reconverts, since the paths
    // compute differently.
    if (! last.known || last.decibelBits != bits || last.fromConstant != fromConstant)
        last = { true, fromConstant, bits,
                 fromConstant ? (float) std::exp ((double) decibels * decibelFactor) : heldFactor (decibels) };
    return last.factor;
}
