/*
 * Gives each parameter id an entry holding a shared buffer and, for voice parameters, one copy per
 * voice. A voice that asks for its buffer gets its own copy, filled from the shared one on its
 * first claim after forgetCopiesTaken. fillVoiceCopy writes a constant and remembers it, so
 * repeating the same fill skips the write. Each claimed entry is listed once, and
 * forgetCopiesTaken walks only that list. addBuffer and addVoiceBuffers allocate; the other
 * methods do not.
 */
#include "engine/core/ParameterBufferList.h"

#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <bit>
#include <cstring>

// A voice count of 0 still gets one copy.
ParameterBuffers::ParameterBuffers (std::uint64_t voiceCount)
    : voiceCopies (new VoiceCopy[std::max<std::uint64_t> (voiceCount, 1)]()), count (std::max<std::uint64_t> (voiceCount, 1))
{
}

void ParameterBufferList::addBuffer (int id)
{
    if (id < 0)
        return;
    // Ids below the new one get default entries too, each holding its own index.
    while (entries.size() <= (std::size_t) id)
    {
        entries.push_back (std::make_unique<ParameterBuffers>());
        entries.back()->id = (int) entries.size() - 1;
    }
    // Every entry fits in the list at once: noting a copy never allocates.
    copiedEntries.reserve (entries.size());
}

void ParameterBufferList::addVoiceBuffers (int id, std::uint64_t count)
{
    if (id < 0)
        return;
    addBuffer (id);
    auto fresh = std::make_unique<ParameterBuffers> (count);
    // The new entry replaces the old one but keeps its shared pointer.
    fresh->shared = entries[(std::size_t) id]->shared;
    for (std::uint64_t i = 0; i < fresh->count; ++i)
    {
        // Left uninitialised: a voice copy is always taken from the shared buffer (or written
        // whole) before it is read, and untouched pages cost an instance nothing.
        fresh->voiceBuffers.emplace_back (new float[ParameterBuffers::bufferSize]);
        fresh->voiceCopies[i].values = fresh->voiceBuffers.back().get();
    }
    fresh->hasVoiceBuffers = true;
    fresh->id = id;
    entries[(std::size_t) id] = std::move (fresh);
}

float* ParameterBufferList::claimVoiceCopy (ParameterBuffers& e, ParameterVoiceCopy* copy, bool& wasFilled) noexcept
{
    // With no copy or no shared buffer, the shared buffer itself is handed out. It counts as
    // filled, so nothing is copied into it.
    wasFilled = true;
    if (copy == nullptr || e.shared == nullptr)
    {
        e.sharedHolds = false;
        e.sharedWritten = true;
        return e.shared;
    }

    // Whoever claims the copy may write anything into it.
    copy->heldLength = 0;
    copy->holds = false;
    wasFilled = copy->filled;
    copy->filled = true;
    noteCopy (e);
    return copy->values;
}

float* ParameterBufferList::getBuffer (std::uint64_t voice, int id) noexcept
{
    if (! hasEntry (id))
        return nullptr;
    auto& e = *entries[(std::size_t) id];
    return getBuffer (e, copyRecord (e, voice));
}

float* ParameterBufferList::getBuffer (ParameterBuffers& e, ParameterVoiceCopy* copy) noexcept
{
    bool wasFilled = true;
    float* buffer = claimVoiceCopy (e, copy, wasFilled);
    if (! wasFilled)
    {
        // Reached only when a copy exists and was not filled since the last forget. The copy is
        // capped at bufferSize: with blockLength 128, 128 samples are copied.
        const auto n = std::min<std::uint64_t> (blockLength, ParameterBuffers::bufferSize);
        std::memcpy (buffer, e.shared, sizeof (float) * n);
    }
    return buffer;
}

float* ParameterBufferList::overwriteBuffer (std::uint64_t voice, int id) noexcept
{
    bool wasFilled = true;
    return claimVoiceCopy (voice, id, wasFilled);
}

void ParameterBufferList::fillVoiceCopy (std::uint64_t voice, int id, float value, std::uint64_t n) noexcept
{
    if (! hasEntry (id))
        return;
    auto& e = *entries[(std::size_t) id];
    fillVoiceCopy (e, copyRecord (e, voice), value, n);
}

void ParameterBufferList::fillVoiceCopy (ParameterBuffers& e, ParameterVoiceCopy* copy, float value, std::uint64_t n) noexcept
{
    if (copy == nullptr || e.shared == nullptr)
    {
        if (float* shared = overwriteBuffer (e, copy))
            VectorKit::fill (shared, value, (int) n);
        return;
    }

    // Claimed as claimVoiceCopy claims it, but remembering what the copy holds.
    const auto bits = std::bit_cast<std::uint32_t> (value);
    // Compares raw bits, so 0.0 and -0.0 differ and a NaN matches itself. With 0.5 held over 128
    // samples, a 64-sample fill of 0.5 is skipped but a 256-sample one is redone. Any other claim
    // sets heldLength to 0, which forces the next fill.
    if (copy->heldBits != bits || copy->heldLength < n)
    {
        VectorKit::fill (copy->values, value, (int) n);
        copy->heldBits = bits;
        copy->heldLength = n;
    }
    copy->holds = true;
    copy->filled = true;
    noteCopy (e);
}

void ParameterBufferList::noteCopy (ParameterBuffers& e) noexcept
{
    e.anyVoiceBufferFilled = true;
    // Listed once per round, so the list never outgrows the capacity addBuffer reserved.
    if (! e.copyListed)
    {
        e.copyListed = true;
        copiedEntries.push_back (&e);
    }
}

void ParameterBufferList::forgetCopiesTaken() noexcept
{
    for (auto* e : copiedEntries)
    {
        if (e->anyVoiceBufferFilled)
            forgetVoiceCopies (*e);
        e->copyListed = false;
    }
    copiedEntries.clear();
}

void ParameterBufferList::forgetVoiceCopies (ParameterBuffers& e) noexcept
{
    // Only `filled` is reset. heldBits and heldLength survive, so a later fill of the same
    // constant still skips its write.
    for (std::uint64_t i = 0; i < e.count; ++i)
        e.voiceCopies[i].filled = false;
    e.anyVoiceBufferFilled = false;
}
