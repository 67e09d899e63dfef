/*
 * Keeps the held-note records in arrival order, alongside the set of their note numbers. A number
 * leaves that set only when no record of it remains. Removals go through removeRecords, which
 * compacts the list in place and marks the state changed. With the pedal down, noteOff only flags
 * records, and lifting the pedal removes the flagged ones.
 */
#include "engine/core/NotesState.h"

#include <algorithm>

namespace
{
    // Enough for every key on all sixteen channels plus the arpeggiator's octaves.
    constexpr std::size_t reservedRecords = 512;

    bool onChannel (const HeldNote& record, int channel) noexcept
    {
        return channel == NotesState::anyChannel || record.channel == channel;
    }
}

NotesState::NotesState()
{
    heldNotes.reserve (reservedRecords);
}

void NotesState::noteOn (int note, int velocity, int channel, int startOffset)
{
    startOffset = std::clamp (startOffset, 0, maxStartOffset);

    // Drops a record identical to the new one, so a repeated event leaves a single record, now at
    // the end.
    std::erase_if (heldNotes, [&] (const HeldNote& r) {
        return r.note == note && r.velocity == velocity && r.channel == channel && r.startOffset == startOffset;
    });

    HeldNote record;
    record.note = note;
    record.velocity = velocity;
    record.channel = channel;
    record.keyPosition = HeldNote::keyPositionOf (note);
    record.startOffset = startOffset;
    record.serial = HeldNote::takeSerial();
    // Done before the push, so the push never reallocates.
    makeRoomForRecord();
    heldNotes.push_back (record);

    heldNoteNumbers.insert (note);
    changed = true;
}

void NotesState::makeRoomForRecord()
{
    // The list never grows past its reserve on the audio thread: at the limit the oldest record
    // a pedal holds goes first, else the oldest record.
    if (heldNotes.size() < heldNotes.capacity())
        return;

    auto victim = std::find_if (heldNotes.begin(), heldNotes.end(), [] (const HeldNote& r) { return r.released; });
    if (victim == heldNotes.end())
        victim = heldNotes.begin();

    const int note = victim->note;
    heldNotes.erase (victim);
    if (std::none_of (heldNotes.begin(), heldNotes.end(), [note] (const HeldNote& r) { return r.note == note; }))
        heldNoteNumbers.erase (note);
}

void NotesState::noteOff (int note, bool ignoreSustain, int channel)
{
    // Marked records stay in the list, and `changed` is left as it was.
    if (sustain && ! ignoreSustain)
    {
        for (auto& r : heldNotes)
            if (r.note == note && onChannel (r, channel))
                r.released = true;
        return;
    }

    removeRecords (note, channel);
}

void NotesState::setSustain (bool down)
{
    sustain = down;
    if (down)
        return;

    // Searched afresh on each pass because removeRecords invalidates iterators. Each pass removes
    // at least the record it found, so the loop ends.
    for (;;)
    {
        const auto released = std::find_if (heldNotes.begin(), heldNotes.end(),
                                            [] (const HeldNote& r) { return r.released; });
        if (released == heldNotes.end())
            break;
        removeRecords (released->note, released->channel);
    }
}

void NotesState::applyPendingReleases()
{
    changed = false;
}

void NotesState::clear()
{
    heldNotes.clear();
    heldNoteNumbers.clear();
    sustain = false;
    changed = true;
}

bool NotesState::holdsChannel (int channel) const noexcept
{
    return std::any_of (heldNotes.begin(), heldNotes.end(), [channel] (const HeldNote& r) { return r.channel == channel; });
}

void NotesState::removeRecords (int note, int channel)
{
    bool removedAny = false;
    int removedChannel = 0;
    auto kept = heldNotes.begin();

    // Kept records slide forward in place, which preserves arrival order without allocating.
    for (auto& r : heldNotes)
    {
        if (r.note == note && onChannel (r, channel))
        {
            removedAny = true;
            removedChannel = r.channel;
        }
        else
        {
            *kept++ = r;
        }
    }
    heldNotes.erase (kept, heldNotes.end());

    // Only a removal that empties the list sets lastNote. When records on several channels go,
    // lastChannel is the last one met.
    if (removedAny && heldNotes.empty())
    {
        lastNote = note;
        lastChannel = removedChannel;
    }

    // Another channel may still hold the same note, so its number stays until no record of it
    // remains.
    if (std::none_of (heldNotes.begin(), heldNotes.end(), [note] (const HeldNote& r) { return r.note == note; }))
        heldNoteNumbers.erase (note);

    changed = true;
}
