/*
 * Works out an FM voice's frequency in Hz for each sample and drives a cosine oscillator with it,
 * either in one process call or split into a phasor job for owners that run several phasors
 * together. computeFrequency fills the frequency buffer and sets frequencyHeld, which phaseJob
 * passes on to the owner. prepare must run first so the oscillator and the note conversion are
 * set.
 */
#include "engine/blocks/FmVoice.h"

#include "engine/blocks/BlockOperations.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

void FmVoice::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    oscillator.prepare (newNumChannels, newSampleRate);
    // The note-to-Hz conversion for the widest set reported available; computeFrequency uses it
    // when the note follows a buffer.
    noteConversion = widestNoteConversion();
}

void FmVoice::reset()
{
    oscillator.reset();
}

void FmVoice::computeFrequency (std::size_t count, const FmVoiceParameters& parameters) noexcept
{
    const int n = (int) count;
    float* hz = frequency.get();
    // Cleared first, so every path that does not fill a held value leaves the frequency marked as
    // moving.
    frequencyHeld = false;

    if (parameters.fixed)
    {
        const auto& base = parameters.fixedFrequency;
        const auto& multiplier = parameters.multiplier;
        // The product moves per sample only when both terms have buffers; otherwise the first
        // values fill the block, e.g. 110 Hz times 2 gives 220 Hz throughout.
        if (base.useBuffer && multiplier.useBuffer)
        {
            VectorKit::multiply (hz, base.buffer, multiplier.buffer, n);
            heldFrequency.forget();
        }
        else
        {
            heldFrequency.fill (hz, base.at (0) * multiplier.at (0), count);
            frequencyHeld = true;
        }
        return;
    }

    // The ratio follows its buffers only when both terms have one; otherwise it holds for the block.
    const auto& coarse = parameters.coarse;
    const auto& fine = parameters.fine;
    const bool ratioHolds = ! (coarse.useBuffer && fine.useBuffer);
    const float* noteHz = parameters.noteFrequency;
    // The block holds when the ratio holds and so does the note: the owner's noteFrequency with
    // its holds flag, or else a note with no buffer. E.g. coarse 2 and fine 0.5 give the note's Hz
    // times 2.5.
    if (ratioHolds && (noteHz != nullptr ? parameters.noteFrequencyHolds : ! parameters.note.useBuffer))
    {
        const float noteValue = noteHz != nullptr ? noteHz[0] : noteFrequencyOf (parameters.note.value);
        heldFrequency.fill (hz, noteValue * (coarse.at (0) + fine.at (0)), count);
        frequencyHeld = true;
        return;
    }

    heldFrequency.forget();
    // Without an owner-supplied note frequency, hz first takes the note's Hz and is then scaled in
    // place below.
    if (noteHz == nullptr)
    {
        if (parameters.note.useBuffer)
            noteConversion (hz, parameters.note.buffer, count);
        else
            VectorKit::fill (hz, noteFrequencyOf (parameters.note.value), n);
        noteHz = hz;
    }

    // Per sample, (coarse + fine) times the note's Hz; otherwise a single ratio scales the whole
    // block.
    if (coarse.useBuffer && fine.useBuffer)
        addMultiply (coarse.buffer, fine.buffer, noteHz, hz, count);
    else
        VectorKit::multiplyConstant (hz, noteHz, coarse.at (0) + fine.at (0), n);
}

void FmVoice::noteToFrequency (float* hz, const float* notes, std::size_t count) noexcept
{
    VectorKernels::mapBatches (hz, notes, (int) count, [] (const VectorKernels::Batch& note) { return VectorKernels::frequencyOfNote (note); });
}

FmVoice::NoteConversion FmVoice::noteConversionFor (FmLaneKernel::InstructionSet set) noexcept
{
    // Null for a set this CPU or build cannot run, so a caller can keep its current choice.
    if (! FmLaneKernel::isAvailable (set))
        return nullptr;
    switch (set)
    {
#if defined(ILVEX_WIDE_LANES)
        case FmLaneKernel::InstructionSet::avx512: return &FmLaneEntries::noteFrequenciesAvx512;
        case FmLaneKernel::InstructionSet::avx2: return &FmLaneEntries::noteFrequenciesAvx2;
#endif
        // The portable conversion for any other set, or when wide lanes are not built.
        default: return &noteToFrequency;
    }
}

FmVoice::NoteConversion FmVoice::widestNoteConversion() noexcept
{
    return noteConversionFor (FmLaneKernel::widestAvailable());
}

bool FmVoice::followsNoteFrequency (const FmVoiceParameters& parameters, float& ratio) noexcept
{
    // Only a ratio operator that reads the owner's note frequency at a held ratio qualifies; ratio
    // is written only when this returns true.
    if (parameters.fixed || parameters.noteFrequency == nullptr || (parameters.coarse.useBuffer && parameters.fine.useBuffer))
        return false;
    ratio = parameters.coarse.at (0) + parameters.fine.at (0);
    return true;
}

float FmVoice::noteFrequencyOf (float note) noexcept
{
    // Goes through the same batch kernel as the portable buffer path and takes lane 0.
    return VectorKernels::firstLane (VectorKernels::frequencyOfNote (VectorKernels::Batch (note)));
}

Phasor::Job FmVoice::phaseJob (float* data, std::size_t count, std::size_t channel, const FmVoiceParameters& parameters)
{
    computeFrequency (count, parameters);
    // The last field tells the owner the frequency holds, so it may skip running the phasor.
    return { &oscillator.getPhasor(), data, frequency.get(), channel, frequencyHeld };
}

Phasor::Job FmVoice::heldPhaseJob (float* data, std::size_t count, std::size_t channel, float hz) noexcept
{
    // Fills the buffer with the given Hz, bypassing computeFrequency, and marks it held.
    heldFrequency.fill (frequency.get(), hz, count);
    frequencyHeld = true;
    return { &oscillator.getPhasor(), data, frequency.get(), channel, true };
}

void FmVoice::process (float* data, std::size_t count, std::size_t channel, const FmVoiceParameters& parameters)
{
    computeFrequency (count, parameters);

    CosOscillatorParameters oscillatorParameters;
    oscillatorParameters.frequency.setBuffer (frequency.get());
    // Set only when a buffer is given, so a null modulation leaves the oscillator unmodulated.
    if (parameters.phaseModulation != nullptr)
        oscillatorParameters.phaseModulation.setBuffer (parameters.phaseModulation);

    oscillator.process (data, count, channel, oscillatorParameters);
}
