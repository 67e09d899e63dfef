#pragma once

#include "engine/core/HeldNote.h"

#include <bitset>
#include <cstddef>
#include <iterator>
#include <vector>

// An ordered set of note numbers that never allocates. Keys reach 0..127 and the arpeggiator
// adds up to five octaves on top, so 0..255 covers every note the engine makes; numbers outside
// that range are not tracked.
class NoteNumberSet
{
public:
    static constexpr int limit = 256;

    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int*;
        using reference = int;

        Iterator() noexcept = default;
        Iterator (const NoteNumberSet& s, int start) noexcept : set (&s), note (s.nextFrom (start)) {}
        int operator*() const noexcept { return note; }
        Iterator& operator++() noexcept
        {
            note = set->nextFrom (note + 1);
            return *this;
        }
        Iterator operator++ (int) noexcept
        {
            auto before = *this;
            ++*this;
            return before;
        }
        bool operator== (const Iterator& other) const noexcept { return note == other.note; }

    private:
        const NoteNumberSet* set = nullptr;
        int note = limit;
    };

    bool contains (int note) const noexcept { return inRange (note) && bits.test ((std::size_t) note); }
    void insert (int note) noexcept
    {
        if (inRange (note))
            bits.set ((std::size_t) note);
    }
    void erase (int note) noexcept
    {
        if (inRange (note))
            bits.reset ((std::size_t) note);
    }
    void clear() noexcept { bits.reset(); }
    bool empty() const noexcept { return bits.none(); }
    int size() const noexcept { return (int) bits.count(); }

    // Ascending order.
    Iterator begin() const noexcept { return { *this, 0 }; }
    Iterator end() const noexcept { return { *this, limit }; }

private:
    static bool inRange (int note) noexcept { return note >= 0 && note < limit; }
    int nextFrom (int note) const noexcept
    {
        while (note < limit && ! bits.test ((std::size_t) note))
            ++note;
        return note;
    }

    std::bitset<limit> bits;
};

// The held notes, in order of arrival, with the sustain pedal. Shared by the MIDI kernel, the
// arpeggiator (whose output is a NotesState of its own) and the poly synth, which reads the
// records when `changed` is set and then calls applyPendingReleases.
//
// Not thread-safe: one thread (the audio thread) owns an instance. Records are reserved up
// front, so ordinary playing never allocates; only an unusual pile-up of records grows the list.
class NotesState
{
public:
    static constexpr int anyChannel = -1;
    static constexpr int maxStartOffset = 8192;

    NotesState();
    virtual ~NotesState() = default;

    // Adds a record at the end, replacing an identical one (same note, velocity, channel and
    // start offset). startOffset is limited to 0..maxStartOffset.
    void noteOn (int note, int velocity, int channel, int startOffset);

    // With the pedal down (and ignoreSustain false) the note's records are only marked released.
    // Otherwise they are removed. Only the given channel's records are touched, so an MPE
    // controller releasing a key on one channel leaves the same key held on another; anyChannel
    // releases the note on every channel. Always marks the set changed when not sustained.
    void noteOff (int note, bool ignoreSustain, int channel = anyChannel);

    // Lifting the pedal removes every record released while it was down, together with any
    // record of the same note and channel pressed again since.
    void setSustain (bool down);

    // Called by the consumer after it has taken the changes; the base clears `changed`.
    virtual void applyPendingReleases();

    // Forgets every note and lifts the pedal without releasing anything; marks the set changed.
    void clear();

    bool holdsChannel (int channel) const noexcept;

    int lastNote = 60;   // note of the record whose removal emptied the list
    int lastChannel = 0; // channel of that record
    bool sustain = false;
    std::vector<HeldNote> heldNotes;
    NoteNumberSet heldNoteNumbers; // note numbers of the records, sustained ones included
    bool changed = false;

private:
    void removeRecords (int note, int channel);
    void makeRoomForRecord();
};
