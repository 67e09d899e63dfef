#pragma once

#include "engine/blocks/FmLanes.h"

#include <cstddef>

// The voices' whole-block passes that are built once per instruction set: the mix of the voices
// into both channels with their volumes and pans, a voice's filter modulation and the vibrato on
// its pitch. Every set does the same float operations on each sample, so all of them give the
// same values.
namespace VoicePasses
{
    // One voice's part in a mix.
    struct MixedVoice
    {
        const float* samples;
        // Null: `heldVolume` throughout (a volume of 1 multiplies nothing).
        const float* volume;
        // Null: the same into each channel (a centred pan or a mono output).
        const float* pan;
        float heldVolume = 1.0f;
    };

    // Every voice into both channels in one pass: each channel is (0 + the first voice's part +
    // the next's ...) * gain, summed in the voices' order, a voice's part being
    // (samples * clamp (1 -/+ pan)) * volume (channel 0 takes 1 - pan, the other 1 + pan).
    struct MixCall
    {
        const MixedVoice* voices;
        // At least one.
        std::size_t voiceCount;
        // Either may be null.
        float* left;
        float* right;
        float gain;
        std::size_t count;
    };
    using Mix = void (*) (const MixCall& call) noexcept;

    // modulation = (envelope * envelopeAmount) * 0.97 + (pitch - reference) * tracking (envelope
    // may be modulation itself); without an amount the envelope part is 0 (and the envelope is not
    // read), without tracking that part is left out. Not both null. Of an input flagged as holding
    // only the first value is read (before anything is written).
    struct FilterModulationCall
    {
        float* modulation;
        const float* envelope;
        bool envelopeHolds;
        const float* envelopeAmount;
        const float* pitch;
        const float* tracking;
        float reference;
        std::size_t count;
        bool amountHolds = false;
        bool trackingHolds = false;
    };
    using FilterModulation = void (*) (const FilterModulationCall& call) noexcept;

    // pitch += source * amount, sample by sample (only amount[0] is read when `amountHolds`).
    struct VibratoCall
    {
        float* pitch;
        const float* source;
        const float* amount;
        std::size_t count;
        bool amountHolds = false;
    };
    using Vibrato = void (*) (const VibratoCall& call) noexcept;

    struct Passes
    {
        Mix mix;
        FilterModulation filterModulation;
        Vibrato vibrato;
    };
    // The passes of the unit for `set`, which must run on this CPU.
    Passes forInstructionSet (FmLaneKernel::InstructionSet set) noexcept;
    // The passes of the widest set this CPU runs.
    Passes widest() noexcept;

    // One entry per instruction set, each in its own unit compiled for that set.
    void mixPortable (const MixCall& call) noexcept;
    void mixAvx2 (const MixCall& call) noexcept;
    void mixAvx512 (const MixCall& call) noexcept;
    void filterModulationPortable (const FilterModulationCall& call) noexcept;
    void filterModulationAvx2 (const FilterModulationCall& call) noexcept;
    void filterModulationAvx512 (const FilterModulationCall& call) noexcept;
    void vibratoPortable (const VibratoCall& call) noexcept;
    void vibratoAvx2 (const VibratoCall& call) noexcept;
    void vibratoAvx512 (const VibratoCall& call) noexcept;
}
