#pragma once

#include "engine/core/EngineLimits.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// One voice's copy of a parameter's buffer, side by side with what readers ask of it, so one
// look-up finds it all.
struct ParameterVoiceCopy
{
    float* values = nullptr;
    // What fillVoiceCopy last wrote into it, untouched since (0 samples once anyone else
    // claims it).
    std::uint64_t heldLength = 0;
    std::uint32_t heldBits = 0;
    // Taken in this call.
    bool filled = false;
    // This call's copy is that one value throughout.
    bool holds = false;
};

// The per-sample buffers that carry smoothed parameter values into the blocks: one shared
// buffer per parameter, rendered by its ramp, and optional per-voice copies that voice
// modulation writes into.
struct ParameterBuffers
{
    static constexpr std::uint64_t bufferSize = EngineLimits::maxBlockSize;

    explicit ParameterBuffers (std::uint64_t voiceCount = 1);

    float* shared = nullptr;
    // The shared buffer holds one value for this render call (its ramp is at rest).
    bool sharedHolds = false;
    // Someone took the shared buffer to write into: it is never trusted to hold.
    bool sharedWritten = false;
    bool hasVoiceBuffers = false;
    bool anyVoiceBufferFilled = false;
    // In the list's copiedEntries.
    bool copyListed = false;
    using VoiceCopy = ParameterVoiceCopy;
    std::unique_ptr<VoiceCopy[]> voiceCopies;
    // Owns the copies' values.
    std::vector<std::unique_ptr<float[]>> voiceBuffers;
    std::uint64_t count = 1;
    // The parameter id whose entry this is in its list.
    int id = -1;
};

class ParameterBufferList
{
public:
    virtual ~ParameterBufferList() = default;

    // Appends entries until one exists for the id. Allocates: call while building.
    void addBuffer (int id);
    // Gives the id's entry `count` per-voice buffers, filled only when a voice takes its copy.
    // Allocates: call while building.
    void addVoiceBuffers (int id, std::uint64_t count);

    // The shared buffer, or the voice's copy of it taken once per render call. Null when
    // the parameter has no rendered buffer. Never allocates for ids added beforehand.
    float* getBuffer (std::uint64_t voice, int id) noexcept;
    // For reading only: the voice's copy when one was taken in this render call, else the shared
    // buffer, which holds the same values. Takes no copy, so voices that do not modulate a
    // parameter never copy it.
    // Inline: voices read dozens of parameters per block, and most have no copy in a call.
    const float* readBuffer (std::uint64_t voice, int id) const noexcept
    {
        if (! hasEntry (id))
            return nullptr;
        return readBuffer (*entries[(std::size_t) id], voice);
    }
    // As above, for a caller that keeps a pointer to the entry.
    static const float* readBuffer (const ParameterBuffers& entry, std::uint64_t voice) noexcept
    {
        return entry.anyVoiceBufferFilled ? readTakenCopy (entry, voice) : entry.shared;
    }
    // True when the values readBuffer gives hold one value for the whole call: a shared buffer
    // published as holding that the voice has taken no copy of, or a copy fillVoiceCopy wrote
    // and nobody claimed since. False means "maybe not".
    bool holdsConstant (std::uint64_t voice, int id) const noexcept
    {
        bool holds = false;
        readBuffer (voice, id, holds);
        return holds;
    }
    // readBuffer and holdsConstant in one look-up.
    const float* readBuffer (std::uint64_t voice, int id, bool& holds) const noexcept
    {
        holds = false;
        if (! hasEntry (id))
            return nullptr;
        const auto& e = *entries[(std::size_t) id];
        return readBuffer (e, e.anyVoiceBufferFilled ? copyRecord (e, voice) : nullptr, holds);
    }
    // As above, for a caller that keeps the entry and the voice's copyRecord in it.
    static const float* readBuffer (const ParameterBuffers& e, const ParameterVoiceCopy* copy, bool& holds) noexcept
    {
        const bool taken = e.anyVoiceBufferFilled && e.shared != nullptr && copy != nullptr && copy->filled;
        holds = taken ? copy->holds : e.sharedHolds && e.shared != nullptr;
        return taken ? copy->values : e.shared;
    }
    // holdsConstant and, when it holds, the one value, in one look-up.
    bool heldValue (std::uint64_t voice, int id, float& value) const noexcept
    {
        bool holds = false;
        const float* values = readBuffer (voice, id, holds);
        if (holds)
            value = values[0];
        return holds;
    }
    static bool heldValue (const ParameterBuffers& e, const ParameterVoiceCopy* copy, float& value) noexcept
    {
        bool holds = false;
        const float* values = readBuffer (e, copy, holds);
        if (holds)
            value = values[0];
        return holds;
    }
    // As getBuffer, for a caller that overwrites the whole block: the copy is not taken.
    float* overwriteBuffer (std::uint64_t voice, int id) noexcept;
    // Writes one value into the first n samples of the voice's copy, as overwriteBuffer and a fill
    // would, and publishes the copy as holding. A copy still holding that value from an earlier
    // call, claimed by nobody since, is not written again.
    void fillVoiceCopy (std::uint64_t voice, int id, float value, std::uint64_t n) noexcept;

    // The voice's record in the entry's per-voice copies (null when the shared buffer serves
    // it), where it stays once every buffer has been added. A reader that keeps it, and the
    // entry, skips the look-ups below; each call is the one above of the same name.
    static ParameterVoiceCopy* copyRecord (const ParameterBuffers& e, std::uint64_t voice) noexcept
    {
        if (! e.hasVoiceBuffers)
            return nullptr;
        auto& copy = e.voiceCopies[voice < e.count ? voice : 0];
        return copy.values != nullptr ? &copy : nullptr;
    }
    float* getBuffer (ParameterBuffers& e, ParameterVoiceCopy* copy) noexcept;
    float* overwriteBuffer (ParameterBuffers& e, ParameterVoiceCopy* copy) noexcept
    {
        bool wasFilled = true;
        return claimVoiceCopy (e, copy, wasFilled);
    }
    void fillVoiceCopy (ParameterBuffers& e, ParameterVoiceCopy* copy, float value, std::uint64_t n) noexcept;

    // A new render call: the shared buffer of `id` changed or per-voice copies must be retaken.
    // `holds` says the buffer holds one value throughout, so readers may skip their scans.
    void setShared (int id, float* buffer, bool holds = false) noexcept
    {
        if (! hasEntry (id))
            return;
        auto& e = *entries[(std::size_t) id];
        e.shared = buffer;
        e.sharedHolds = holds && ! e.sharedWritten;
    }
    void clearVoiceCopies (int id) noexcept
    {
        if (hasEntry (id) && entries[(std::size_t) id]->anyVoiceBufferFilled)
            forgetVoiceCopies (*entries[(std::size_t) id]);
    }

    // setShared and clearVoiceCopies in one, for an owner that keeps a pointer to the entry
    // (entries stay where they are once every buffer has been added).
    static void publishShared (ParameterBuffers& entry, float* buffer, bool holds) noexcept
    {
        entry.shared = buffer;
        entry.sharedHolds = holds && ! entry.sharedWritten;
        if (entry.anyVoiceBufferFilled)
            forgetVoiceCopies (entry);
    }

    bool hasEntry (int id) const noexcept { return id >= 0 && (std::size_t) id < entries.size(); }

    // Forgets every voice copy taken since the last call, as clearVoiceCopies would for each entry
    // that has one, without visiting the others.
    void forgetCopiesTaken() noexcept;
    // The entries a voice copy was taken of since forgetCopiesTaken, each once.
    std::span<ParameterBuffers* const> copiesTaken() const noexcept { return copiedEntries; }

    std::vector<std::unique_ptr<ParameterBuffers>> entries;

private:
    static void forgetVoiceCopies (ParameterBuffers& entry) noexcept;
    // Marks the entry as having a voice copy and lists it for forgetCopiesTaken.
    void noteCopy (ParameterBuffers& entry) noexcept;
    // Entries a voice copy was taken of since forgetCopiesTaken, each once.
    std::vector<ParameterBuffers*> copiedEntries;
    // The voice's copy when it took one in this call, else the shared buffer. Inline: slots and
    // voices read through it dozens of times per block once any voice modulates a parameter.
    static const float* readTakenCopy (const ParameterBuffers& entry, std::uint64_t voice) noexcept
    {
        const auto* copy = entry.shared != nullptr ? copyRecord (entry, voice) : nullptr;
        return copy != nullptr && copy->filled ? copy->values : entry.shared;
    }
    // The voice's copy, marked as taken for this render call (the shared buffer when the voice
    // has none); wasFilled says whether it already held this call's values.
    float* claimVoiceCopy (ParameterBuffers& e, ParameterVoiceCopy* copy, bool& wasFilled) noexcept;
    float* claimVoiceCopy (std::uint64_t voice, int id, bool& wasFilled) noexcept
    {
        wasFilled = true;
        if (! hasEntry (id))
            return nullptr;
        auto& e = *entries[(std::size_t) id];
        return claimVoiceCopy (e, copyRecord (e, voice), wasFilled);
    }

public:
    std::uint64_t voiceCount = 1;
    std::uint64_t displayVoice = 0;
    std::uint64_t blockLength = 0;
};
