#include "engine/core/ParameterBufferList.h"

#include <algorithm>
#include <cstring>

ParameterBuffers::ParameterBuffers (std::uint64_t voiceCount)
    : voiceBufferFilled (new bool[std::max<std::uint64_t> (voiceCount, 1)]()),
      count (std::max<std::uint64_t> (voiceCount, 1))
{
}

void ParameterBufferList::addBuffer (int id)
{
    if (id < 0)
        return;
    while (entries.size() <= (std::size_t) id)
        entries.push_back (std::make_unique<ParameterBuffers>());
}

void ParameterBufferList::addVoiceBuffers (int id, std::uint64_t count)
{
    if (id < 0)
        return;
    addBuffer (id);
    auto fresh = std::make_unique<ParameterBuffers> (count);
    fresh->shared = entries[(std::size_t) id]->shared;
    for (std::uint64_t i = 0; i < fresh->count; ++i)
        // Left uninitialised: a voice copy is always taken from the shared buffer (or written
        // whole) before it is read, and untouched pages cost an instance nothing.
        fresh->voiceBuffers.emplace_back (new float[ParameterBuffers::bufferSize]);
    fresh->hasVoiceBuffers = true;
    entries[(std::size_t) id] = std::move (fresh);
}

float* ParameterBufferList::claimVoiceCopy (std::uint64_t voice, int id, bool& wasFilled) noexcept
{
    wasFilled = true;
    if (! hasEntry (id))
        return nullptr;

    auto& e = *entries[(std::size_t) id];
    std::uint64_t i = 0;
    if (! voiceSlot (e, voice, i))
    {
        e.sharedHolds = false;
        e.sharedWritten = true;
        return e.shared;
    }

    wasFilled = e.voiceBufferFilled[i];
    e.voiceBufferFilled[i] = true;
    e.anyVoiceBufferFilled = true;
    return e.voiceBuffers[i].get();
}

float* ParameterBufferList::getBuffer (std::uint64_t voice, int id) noexcept
{
    bool wasFilled = true;
    float* buffer = claimVoiceCopy (voice, id, wasFilled);
    if (! wasFilled)
    {
        const auto n = std::min<std::uint64_t> (blockLength, ParameterBuffers::bufferSize);
        std::memcpy (buffer, entries[(std::size_t) id]->shared, sizeof (float) * n);
    }
    return buffer;
}

float* ParameterBufferList::overwriteBuffer (std::uint64_t voice, int id) noexcept
{
    bool wasFilled = true;
    return claimVoiceCopy (voice, id, wasFilled);
}

void ParameterBufferList::forgetVoiceCopies (ParameterBuffers& e) noexcept
{
    std::fill (e.voiceBufferFilled.get(), e.voiceBufferFilled.get() + e.count, false);
    e.anyVoiceBufferFilled = false;
}
