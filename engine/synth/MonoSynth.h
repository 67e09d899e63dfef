#pragma once

#include "engine/synth/VoiceInputs.h"

#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"
#include "engine/core/HeldNote.h"
#include "engine/core/HostTransport.h"
#include "engine/core/LinearRamp.h"

#include <array>
#include <cstddef>
#include <cstdint>

class ParameterBufferList;

// Note records handed to a voice and not yet rendered, in order. Fixed capacity so handing
// notes over never allocates; records beyond it are dropped (far more than one block can use).
class PendingNotes
{
public:
    static constexpr std::size_t capacity = 128;

    bool empty() const noexcept { return count == 0; }
    std::size_t size() const noexcept { return count; }
    const HeldNote& operator[] (std::size_t i) const noexcept { return records[i]; }
    HeldNote& operator[] (std::size_t i) noexcept { return records[i]; }

    void push (const HeldNote& note) noexcept
    {
        if (count < capacity)
            records[count++] = note;
    }

    // Drops the first `n` records.
    void removeFront (std::size_t n) noexcept
    {
        n = n < count ? n : count;
        for (std::size_t i = n; i < count; ++i)
            records[i - n] = records[i];
        count -= n;
    }

    void clear() noexcept { count = 0; }

private:
    std::array<HeldNote, capacity> records {};
    std::size_t count = 0;
};

// One voice as the poly synth drives it: note inputs, expression of its channel and glide.
class MonoSynth : public ProcessBlock
{
public:
    MonoSynth();

    virtual void setVoice (std::uint64_t index, ParameterBufferList& list);
    virtual bool isSilent() const = 0;
    virtual void renderToOutput (float* output, std::size_t n, int channel) = 0;
    virtual void setTransport (const HostTransport&, double) {}
    virtual void applyRetrigger() {}
    virtual bool updateActive() = 0;
    virtual void releaseEnvelopes() {}

    // Takes over a list of records of one note number: the last becomes lastNote, all are
    // queued, and the voice follows the channel of the last.
    template <typename Records>
    void appendNoteEvents (const Records& noteRecords)
    {
        const HeldNote* last = nullptr;
        for (const HeldNote& record : noteRecords)
        {
            pendingNotes.push (record);
            last = &record;
        }
        if (last != nullptr)
        {
            lastNote = *last;
            channel = last->channel;
        }
    }

    // Turns the current note into a note-off record, queued like any other.
    void releaseLastNote() noexcept;
    // Releases the current note for good: no held record with its serial claims it again.
    void giveUpLastNote() noexcept;

    bool lastNoteIsOn() const noexcept { return lastNote.velocity != 0; }

    void setOutputChannelCount (int count) noexcept { outputChannelCount = count; }

    // The voice's pitch bend, pressure and slide for the block: its channel's own buffers, read
    // in place, or the joined copies below where a note inside the block moved it to another channel.
    const float* pitchBend() const noexcept { return expression[0]; }
    const float* pressure() const noexcept { return expression[1]; }
    const float* slide() const noexcept { return expression[2]; }
    std::array<const float*, 3> expression {};
    std::array<WorkBuffer, 3> joinedExpression;
    ParameterBufferList* parameterBuffers = nullptr;
    float lastVelocityLevel = 0.0f;
    bool retrigger = false;
    PendingNotes pendingNotes;
    bool active = true;
    // pitchBend(), pressure() and slide() hold one value for the block: their channel's smoother
    // was at rest.
    bool pitchBendHolds = false;
    bool pressureHolds = false;
    bool slideHolds = false;
    std::uint64_t voiceIndex = 0;
    bool displayed = false;
    HeldNote lastNote;
    VoiceInputs inputs;
    int channel = 0;
    std::uint64_t lastSerial = 0;
    const float* glideTime = nullptr;
    bool glideEnabled = true;
    LinearRamp glide { 0.0f };
    // Output channels of the instrument; with one, pan leaves the level alone.
    int outputChannelCount = 2;
};
