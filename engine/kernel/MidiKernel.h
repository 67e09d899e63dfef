#pragma once

#include "engine/core/NotesState.h"
#include "engine/kernel/DSPKernel.h"

#include <array>
#include <cstdint>

// The kernel that understands MIDI. It decodes channel messages into the held notes and into
// per-channel expression for multi-channel (MPE-style) controllers, and calls a hook for every
// change; the concrete kernel decides what the hooks do. Changes of the held notes reach the
// engine once per render call, at the hand-over at the start of `process`.
//
// Threads: every call arrives on the audio thread. Host MIDI comes through the processor's
// callback, and the on-screen keyboard's messages are queued by the processor and fed in at
// the start of the next block, so the held notes and expression values are plain data.
class MidiKernel : public DSPKernel
{
public:
    static constexpr int numMidiChannels = 16;
    using ChannelValues = std::array<float, numMidiChannels>;

    // Both forget every held note and lift the pedal; reset also resets the processing.
    using DSPKernel::prepare;
    void prepare() override;
    void reset() override;

    // Clears the output from startOffset (unless the kernel writes all of it itself), then hands
    // changed held notes and channel expression on (first sub-block only).
    void process (int numSamples, int startOffset, int subBlockIndex) override;

    // One channel message of `size` bytes. Truncated messages, data bytes above 127 and
    // system messages are ignored, except that a note-on resets its channel's release
    // velocity and controller 75 before its note and velocity are checked. Nothing is read
    // past `size`.
    void handleMidiMessage (const std::uint8_t* data, int size, std::int64_t timeStamp,
                            std::int64_t samplePosition) override;

    // When false, MIDI is ignored and prepare, reset and the hand-over do nothing.
    virtual bool acceptsMidi() const { return true; }

protected:
    virtual void noteOnReceived (std::int64_t timeStamp) {}
    virtual void noteOffReceived (std::int64_t timeStamp) {}
    virtual void releaseVelocityChanged() {}
    virtual void pitchBendChanged() {}
    virtual void channelPitchBendChanged() {}
    virtual void channelSlideChanged() {}
    virtual void channelPressureChanged() {}
    virtual void channelController75Changed() {}
    virtual void modWheelChanged() {}
    virtual void controller113Changed() {}
    virtual void controller114Changed() {}
    virtual void heldNotesChanged() {}

    NotesState notes;
    float pitchBend = 0.0f;        // channel 1, -1..+1
    float modWheel = 0.0f;         // 0..1
    float controller113 = 0.0f;    // -1..+1
    float controller114 = 0.0f;    // -1..+1
    bool notesChanged = false;     // held notes or pedal changed since the last hand-over
    // Set by a kernel that writes every sample of every output channel in each process call
    // whatever happens, so process need not clear them first.
    bool writesWholeOutput = false;

    // Indexed by the message's channel nibble (0 = MIDI channel 1).
    ChannelValues releaseVelocity {};       // note-off velocity / 127
    ChannelValues channelPitchBend {};      // semitones, -48..+48, channels 2-16
    ChannelValues channelPressure {};       // (value / 127)^2
    ChannelValues channelSlide {};          // controller 74, 0..1
    ChannelValues channelController75 {};   // -1..+1

private:
    void forgetNotes();
    void handleNoteOff (int channel, int note, int velocity, std::int64_t timeStamp);
    void handleNoteOn (int channel, int note, int velocity, std::int64_t timeStamp);
    void handleController (int channel, int number, int value);
    void handlePitchBend (int channel, int lsb, int msb);
};
