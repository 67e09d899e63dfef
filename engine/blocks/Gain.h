#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"

#include <cstdint>

struct GainParameters
{
    BlockParameter gain; // dB
};

// Multiplies a block by a gain given in dB, constant or per sample.
class Gain : public MonoProcessBlock<GainParameters>
{
public:
    // ln(10) / 20: e^(dB * factor) = 10^(dB / 20)
    static constexpr double decibelFactor = 0.115129255;

    void process (float* data, std::size_t count, const GainParameters& parameters) override { apply (data, data, count, parameters); }
    // process from `source` into `out` (which may be the same buffer), sparing the owner a copy.
    void apply (const float* source, float* out, std::size_t count, const GainParameters& parameters);
    // The factor a gain buffer that holds `decibels` throughout scales by.
    static float heldFactor (float decibels) noexcept;
    // The factor apply scales by when the gain holds for the block (a constant, a buffer flagged
    // as holding or one that does); false while it moves. A level held from block to block is
    // converted once.
    bool heldFactorOf (const BlockParameter& gain, std::size_t count, float& factor) noexcept;

private:
    // The last held level's factor, keyed by the level's bits and which conversion made it.
    struct Conversion
    {
        bool known = false;
        bool fromConstant = false;
        std::uint32_t decibelBits = 0;
        float factor = 1.0f;
    };
    float convertedOnce (float decibels, bool fromConstant) noexcept;

    WorkBuffer linearGain;
    Conversion lastConversion;
};
