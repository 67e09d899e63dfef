/*
 * Decodes incoming MIDI channel messages into the held notes, the sustain pedal and global and
 * per-channel expression values, calling the matching change hook after each write.
 * handleMidiMessage checks the status byte and length, then dispatches to the note, controller and
 * pitch-bend handlers, which fill notes and the ChannelValues arrays. Note and pedal changes only
 * set notesChanged; process later turns that flag into the held-note and channel hooks on the
 * first sub-block and clears it.
 */
#include "engine/kernel/MidiKernel.h"

#include "engine/vector/VectorKit.h"

namespace
{
    // Bytes a channel message of this status type needs; 0 for system messages.
    int messageLength (int type) noexcept
    {
        switch (type)
        {
            case 0x80: case 0x90: case 0xa0: case 0xb0: case 0xe0: return 3;
            case 0xc0: case 0xd0: return 2;
            default: return 0;
        }
    }

    bool isDataByte (int byte) noexcept { return byte < 0x80; }

    // 127 maps to 1.0 and 64 to about 0.504.
    float unipolar (int value) noexcept { return (float) value / 127.0f; }

    // 0 -> -1, 64 -> 0, 127 -> +1
    float bipolar (int value) noexcept
    {
        // The two halves use different divisors so both ends reach exactly ±1: 32 gives -0.5,
        // while 96 gives 32/63, about 0.508.
        return value < 64 ? (float) (value - 64) / 64.0f : (float) (value - 64) / 63.0f;
    }

    constexpr float channelBendRange = 48.0f;   // semitones each way
}

void MidiKernel::prepare()
{
    // Sets notesChanged too, so the next process call reports the emptied notes to the engine.
    if (acceptsMidi())
        forgetNotes();
}

void MidiKernel::reset()
{
    if (! acceptsMidi())
        return;
    forgetNotes();
    resetProcessing();
}

void MidiKernel::forgetNotes()
{
    notes.clear();
    notesChanged = true;
}

void MidiKernel::process (int numSamples, int startOffset, int subBlockIndex)
{
    DSPKernel::process (numSamples, startOffset, subBlockIndex);

    // Only the span this call renders is zeroed, from startOffset for numSamples; null channels
    // are skipped.
    if (outputChannels != nullptr && ! writesWholeOutput)
        for (int c = 0; c < numChannels; ++c)
            if (outputChannels[c] != nullptr)
                VectorKit::zero (outputChannels[c] + startOffset, numSamples);

    // Held notes are handed over before the channel expression, and only on the first sub-block,
    // so one render call reports each change once.
    if (subBlockIndex <= 0 && acceptsMidi() && notesChanged)
    {
        heldNotesChanged();
        channelPitchBendChanged();
        channelPressureChanged();
        channelSlideChanged();
        notesChanged = false;
    }
}

void MidiKernel::handleMidiMessage (const std::uint8_t* data, int size, std::int64_t timeStamp, std::int64_t)
{
    if (data == nullptr || size < 1 || ! acceptsMidi())
        return;

    const int status = data[0];
    const int type = status & 0xf0;
    const int channel = status & 0x0f;
    const int length = messageLength (type);

    // A leading data byte, a system message or a message shorter than its type needs is dropped
    // before any data byte is read.
    if (isDataByte (status) || length == 0 || size < length)
        return;

    switch (type)
    {
        case 0x80:
            handleNoteOff (channel, data[1], data[2], timeStamp);
            break;
        case 0x90:
            handleNoteOn (channel, data[1], data[2], timeStamp);
            break;
        case 0xb0:
            if (isDataByte (data[1]) && isDataByte (data[2]))
                handleController (channel, data[1], data[2]);
            break;
        case 0xd0:
            if (isDataByte (data[1]))
            {
                const float x = unipolar (data[1]);
                channelPressure[(std::size_t) channel] = x * x;
                channelPressureChanged();
            }
            break;
        case 0xe0:
            if (isDataByte (data[1]) && isDataByte (data[2]))
                handlePitchBend (channel, data[1], data[2]);
            break;
        default:
            break;
    }
}

void MidiKernel::handleNoteOff (int channel, int note, int velocity, std::int64_t timeStamp)
{
    if (! isDataByte (note) || ! isDataByte (velocity))
        return;

    // noteOffReceived runs before releaseVelocity is stored, so it sees the channel's previous
    // value.
    notes.noteOff (note, false, channel);
    noteOffReceived (timeStamp);
    notesChanged = true;
    releaseVelocity[(std::size_t) channel] = unipolar (velocity);
    releaseVelocityChanged();
}

void MidiKernel::handleNoteOn (int channel, int note, int velocity, std::int64_t timeStamp)
{
    channelController75[(std::size_t) channel] = 0.0f;
    channelController75Changed();
    releaseVelocity[(std::size_t) channel] = 0.0f;
    releaseVelocityChanged();
    channelSlideChanged();

    if (! isDataByte (note) || ! isDataByte (velocity))
        return;

    // A note-on with velocity 0 counts as a note-off; its release velocity stays at the 0 written
    // above.
    if (velocity == 0)
    {
        notes.noteOff (note, false, channel);
        noteOffReceived (timeStamp);
    }
    else
    {
        notes.noteOn (note, velocity, channel, 0);
        noteOnReceived (timeStamp);
    }
    notesChanged = true;
}

void MidiKernel::handleController (int channel, int number, int value)
{
    switch (number)
    {
        case 1:
            modWheel = unipolar (value);
            modWheelChanged();
            break;
        case 64:
            // The pedal is down from value 64 (64/127 is about 0.504); 63 gives about 0.496, so it
            // is up.
            notes.setSustain (unipolar (value) > 0.5f);
            notesChanged = true;
            break;
        case 74:
            channelSlide[(std::size_t) channel] = unipolar (value);
            channelSlideChanged();
            break;
        case 75:
            // Controller 75 is kept only for a channel that holds a note; otherwise the value is
            // dropped.
            if (notes.holdsChannel (channel))
            {
                channelController75[(std::size_t) channel] = bipolar (value);
                channelController75Changed();
            }
            break;
        case 113:
            controller113 = bipolar (value);
            controller113Changed();
            break;
        case 114:
            controller114 = bipolar (value);
            controller114Changed();
            break;
        default:
            break;
    }
}

void MidiKernel::handlePitchBend (int channel, int lsb, int msb)
{
    if (channel == 0)
    {
        // The first channel is the ordinary wheel; only its coarse byte counts.
        pitchBend = bipolar (msb);
        pitchBendChanged();
        return;
    }

    // The 14-bit position runs from 0 to 16383: msb 64 and lsb 0 give 0.5, so 0 semitones; 0 gives
    // -48, and 16383 gives just under +48.
    const float position = (float) (msb * 128 + lsb) / 16384.0f;
    channelPitchBend[(std::size_t) channel] = (position - 0.5f) * 2.0f * channelBendRange;
    channelPitchBendChanged();
}
