#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/CosOscillator.h"
#include "engine/blocks/FmLanes.h"
#include "engine/blocks/HeldValues.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"

#include <cstddef>

struct FmVoiceParameters
{
    BlockParameter note;           // ratio mode: MIDI note number
    BlockParameter coarse;         // ratio mode: frequency = note's Hz * (coarse + fine)
    BlockParameter fine;
    BlockParameter fixedFrequency; // fixed mode: frequency = fixedFrequency * multiplier
    BlockParameter multiplier;
    const float* phaseModulation = nullptr; // cycles, or null
    // Ratio mode: the note's frequency in Hz per sample, when the owner has worked it out already
    // (it is the same for every operator of a voice); the note slot is then not read.
    const float* noteFrequency = nullptr;
    // noteFrequency holds one value throughout the block.
    bool noteFrequencyHolds = false;
    bool fixed = false;
};

// An operator's oscillator: works out its frequency from the note and ratio, or from a fixed
// frequency, and renders the phase-modulated cosine.
class FmVoice : public MultiChannelProcessBlock<FmVoiceParameters>
{
public:
    void prepare (int newNumChannels, double newSampleRate) override;
    void reset() override;
    void process (float* data, std::size_t count, std::size_t channel, const FmVoiceParameters& parameters) override;
    // Works out the frequency of the block and returns the job that writes the oscillator's
    // phase in cycles (without the phase modulation) into data: for owners that run several
    // phasors together and fuse the cosine into their own pass.
    Phasor::Job phaseJob (float* data, std::size_t count, std::size_t channel, const FmVoiceParameters& parameters);
    // The job phaseJob gives for a frequency the owner knows holds at `hz` throughout the block.
    Phasor::Job heldPhaseJob (float* data, std::size_t count, std::size_t channel, float hz) noexcept;

    // note number -> Hz, the conversion of ratio mode: note 69 is 440 Hz. One kernel serves every
    // block and a held note, so a held pitch gives the very frequency a moving one gives there.
    static void noteToFrequency (float* hz, const float* notes, std::size_t count) noexcept;
    static float noteFrequencyOf (float note) noexcept;
    // noteToFrequency compiled for one instruction set: every set gives the same bits.
    using NoteConversion = void (*) (float* hz, const float* notes, std::size_t count) noexcept;
    // Null when this CPU or build cannot run `set`.
    static NoteConversion noteConversionFor (FmLaneKernel::InstructionSet set) noexcept;
    // The widest the CPU runs; pick it outside the audio thread.
    static NoteConversion widestNoteConversion() noexcept;

    // True when the block's frequency is the given note frequency times one ratio throughout (ratio
    // mode, the owner's note frequency, coarse and fine not both moving); `ratio` is then that ratio.
    static bool followsNoteFrequency (const FmVoiceParameters& parameters, float& ratio) noexcept;
    Phasor& getPhasor() noexcept { return oscillator.getPhasor(); }

private:
    void computeFrequency (std::size_t count, const FmVoiceParameters& parameters) noexcept;

    CosOscillator oscillator;
    NoteConversion noteConversion = &noteToFrequency;
    WorkBuffer frequency;
    // A frequency that holds from block to block is not written again.
    HeldFill heldFrequency;
    // The block's frequency holds by how it was worked out (false: it may still hold).
    bool frequencyHeld = false;
};
