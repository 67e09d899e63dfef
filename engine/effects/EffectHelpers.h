#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/DryWet.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/modulation/Lfo.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

// The per-sample values of a slot for one call: the slot's own buffer, or `scratch` filled with
// its constant. The effects read whole buffers, and a slot the owner left constant (a parameter
// without a rendered buffer) must not turn into a null read.
inline const float* slotSamples (const BlockParameter& slot, float* scratch, std::size_t count) noexcept
{
    if (slot.useBuffer)
        return slot.buffer;
    VectorKit::fill (scratch, slot.value, (int) count);
    return scratch;
}

// Where the slot's first value is: its buffer, or its constant.
inline const float* firstSample (const BlockParameter& slot) noexcept
{
    return slot.useBuffer ? slot.buffer : &slot.value;
}

// Whether a slot holds one value for the call by construction: a constant, or a buffer its owner
// marks as holding. Its first value then stands for the call, and readers need not scan it.
inline bool slotHolds (const BlockParameter& slot) noexcept
{
    return ! slot.useBuffer || slot.holds;
}

// DryWet::heldGains for a mix read from `slot` (`mix` its samples for the call), with no scan
// for a slot that holds.
inline bool heldMixGains (const KeltroDSP::DryWet& dryWet, const BlockParameter& slot, const float* mix, std::size_t count,
                          float& dryGain, float& wetGain) noexcept
{
    return dryWet.heldGains (mix, count, dryGain, wetGain, slotHolds (slot));
}

// The first channels of a list, as many as the effect was prepared for.
inline std::span<float* const> preparedChannels (std::span<float* const> channels, int numChannels) noexcept
{
    return channels.first (std::min (channels.size(), (std::size_t) std::max (numChannels, 0)));
}

// The slot as seen by a stretch of the call that starts at `offset`.
inline BlockParameter slotFrom (const BlockParameter& slot, std::size_t offset) noexcept
{
    BlockParameter part = slot;
    if (part.useBuffer)
        part.buffer += offset;
    return part;
}

// The effects' on/off parameters are on exactly when their value rounds to 1.
inline bool switchIsOn (float value) noexcept
{
    return std::round (value) == 1.0f;
}

// The effects that forget their state when switched off: resets `effect` once, on the call after
// the switch went off, and says whether the effect runs in this call.
inline bool followSwitch (ProcessBlock& effect, bool enabled, bool& previousEnabled)
{
    if (! enabled && previousEnabled)
        effect.reset();
    previousEnabled = enabled;
    return enabled;
}

// Moves an effect's LFO on over a block nobody hears, at the rate the block starts with.
inline void skipLfo (Lfo& lfo, std::size_t count, const BlockParameter& rate)
{
    LfoInputs inputs;
    inputs.rate = firstSample (rate);
    lfo.skip (count, inputs);
}
