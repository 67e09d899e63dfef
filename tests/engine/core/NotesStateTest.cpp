/*
 * Tests for NotesState, which keeps the held-note records in press order (heldNotes) beside an
 * ordered set of their note numbers (heldNoteNumbers). It also keeps a sustain flag, a `changed`
 * flag that applyPendingReleases clears, and the note and channel that last emptied the list.
 * noteOn adds or replaces records. noteOff removes records, or under the pedal only marks them
 * released until setSustain(false) drops them. The tests also cover the NoteNumberSet container on
 * its own, the cross-thread uniqueness of HeldNote::takeSerial, and a check that a pile of records
 * never grows the list's reserve.
 */
#include "engine/core/NotesState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace
{
    // Holds the three fields the tests compare per record; the defaulted == lets whole vectors be
    // compared at once.
    struct Key
    {
        int note;
        int channel;
        bool released;
        bool operator== (const Key&) const = default;
    };

    // Copies the records in list order, so the expected vectors also check that order.
    std::vector<Key> keys (const NotesState& s)
    {
        std::vector<Key> result;
        for (const auto& r : s.heldNotes)
            result.push_back ({ r.note, r.channel, r.released });
        return result;
    }

    std::vector<int> numbers (const NotesState& s)
    {
        return { s.heldNoteNumbers.begin(), s.heldNoteNumbers.end() };
    }
}

TEST (NotesState, NoteOnBuildsTheRecord)
{
    NotesState s;
    // Both expected positions fit (note - 60) / 60: note 90 gives 0.5 and note 30 gives -0.5.
    // Start offsets of 9000 and -7 come back clamped to maxStartOffset and 0.
    s.noteOn (90, 100, 3, 9000);
    s.noteOn (30, 5, 0, -7);

    ASSERT_EQ (s.heldNotes.size(), 2u);
    const auto& a = s.heldNotes[0];
    const auto& b = s.heldNotes[1];
    EXPECT_EQ (a.note, 90);
    EXPECT_EQ (a.velocity, 100);
    EXPECT_EQ (a.channel, 3);
    EXPECT_FLOAT_EQ (a.keyPosition, 0.5f);
    EXPECT_EQ (a.startOffset, NotesState::maxStartOffset);
    EXPECT_FALSE (a.released);
    EXPECT_FLOAT_EQ (b.keyPosition, -0.5f);
    EXPECT_EQ (b.startOffset, 0);
    EXPECT_GT (a.serial, 0u);
    EXPECT_GT (b.serial, a.serial);
    // The numbers come back sorted, 30 before 90, even though 90 was pressed first.
    EXPECT_EQ (numbers (s), (std::vector<int> { 30, 90 }));
    EXPECT_TRUE (s.changed);

    s.applyPendingReleases();
    EXPECT_FALSE (s.changed);
}

TEST (NotesState, AnIdenticalPressReplacesItsRecordAndADifferentOneAddsAnother)
{
    NotesState s;
    s.noteOn (60, 100, 0, 0);
    s.noteOn (62, 100, 0, 0);
    // This press matches the first record in note, velocity, channel and offset, so it replaces
    // that record, and the expected order shows it moved behind 62. A different velocity (192) or
    // offset (193) adds a new record instead.
    s.noteOn (60, 100, 0, 0);
    s.noteOn (60, 90, 0, 0);
    s.noteOn (60, 90, 0, 16);

    EXPECT_EQ (keys (s), (std::vector<Key> { { 62, 0, false }, { 60, 0, false }, { 60, 0, false }, { 60, 0, false } }));
    EXPECT_EQ (s.heldNotes[1].velocity, 100);
}

TEST (NotesState, NoteOffReleasesOnlyItsOwnChannel)
{
    NotesState s;
    s.noteOn (60, 100, 1, 0);
    s.noteOn (60, 100, 2, 0);
    s.noteOn (64, 100, 2, 0);

    // Only channel 1's 60 goes, so 60 stays in the number set while channel 2 still holds it.
    s.noteOff (60, false, 1);
    EXPECT_EQ (keys (s), (std::vector<Key> { { 60, 2, false }, { 64, 2, false } }));
    EXPECT_EQ (numbers (s), (std::vector<int> { 60, 64 }));

    s.noteOn (60, 100, 1, 0);
    s.noteOff (60, false, NotesState::anyChannel);
    EXPECT_EQ (keys (s), (std::vector<Key> { { 64, 2, false } }));
    EXPECT_EQ (numbers (s), (std::vector<int> { 64 }));
}

TEST (NotesState, LastNoteIsTheRecordThatEmptiedTheList)
{
    NotesState s;
    // The defaults before any note has emptied the list are note 60 and channel 0.
    EXPECT_EQ (s.lastNote, 60);
    EXPECT_EQ (s.lastChannel, 0);

    s.noteOn (50, 100, 4, 0);
    s.noteOn (70, 100, 5, 0);
    s.noteOff (50, false, 4);
    EXPECT_EQ (s.lastNote, 60) << "the list is not empty yet";

    // This note-off empties the list, so its note and channel become the last ones.
    s.noteOff (70, false, 5);
    EXPECT_EQ (s.lastNote, 70);
    EXPECT_EQ (s.lastChannel, 5);

    s.applyPendingReleases();
    s.noteOff (40, false, 1);
    EXPECT_TRUE (s.changed) << "a note-off of a note not held still marks the set";
    EXPECT_EQ (s.lastNote, 70);
    EXPECT_EQ (s.lastChannel, 5);
}

TEST (NotesState, SustainKeepsReleasedNotesUntilThePedalLifts)
{
    NotesState s;
    s.setSustain (true);
    s.noteOn (60, 100, 1, 0);
    s.noteOn (60, 100, 2, 0);
    s.noteOn (67, 100, 1, 0);
    s.applyPendingReleases();

    // Under the pedal the record stays, marked released. `changed` is still false because
    // applyPendingReleases cleared it just before.
    s.noteOff (60, false, 1);
    EXPECT_EQ (keys (s), (std::vector<Key> { { 60, 1, true }, { 60, 2, false }, { 67, 1, false } }));
    EXPECT_FALSE (s.changed) << "marking a record released changes nothing the voices see";

    // Pressed again while sustained: a fresh record next to its released twin.
    s.noteOn (60, 80, 1, 0);
    EXPECT_EQ (keys (s).size(), 4u);

    s.setSustain (false);
    EXPECT_TRUE (s.changed);
    EXPECT_EQ (keys (s), (std::vector<Key> { { 60, 2, false }, { 67, 1, false } }));
    EXPECT_EQ (numbers (s), (std::vector<int> { 60, 67 }));
}

TEST (NotesState, ForcedNoteOffIgnoresThePedal)
{
    NotesState s;
    s.setSustain (true);
    s.noteOn (60, 100, 0, 0);
    // A forced note-off with the default channel removes the record at once, and leaves the pedal
    // down.
    s.noteOff (60, true);
    EXPECT_TRUE (s.heldNotes.empty());
    EXPECT_TRUE (s.heldNoteNumbers.empty());
    EXPECT_TRUE (s.sustain);
}

TEST (NotesState, ClearForgetsNotesAndPedalButNotTheLastNote)
{
    NotesState s;
    s.setSustain (true);
    s.noteOn (72, 100, 3, 0);
    s.noteOff (72, false, 3);
    s.applyPendingReleases();

    // clear empties both containers, lifts the pedal and marks a change. lastNote keeps its
    // default of 60 because no note-off emptied the list: the pedal only marked the record
    // released.
    s.clear();
    EXPECT_TRUE (s.heldNotes.empty());
    EXPECT_TRUE (s.heldNoteNumbers.empty());
    EXPECT_FALSE (s.sustain);
    EXPECT_TRUE (s.changed);
    EXPECT_EQ (s.lastNote, 60);
}

TEST (NotesState, NoteNumbersAreOrderedAndCoverArpeggiatedOctaves)
{
    NoteNumberSet set;
    // 300 and -1 are dropped and the repeated 64 is stored once. 130 and 187 lie above the MIDI
    // range but are kept, which leaves four members.
    for (int n : { 187, 3, 64, 300, -1, 64, 130 })
        set.insert (n);

    EXPECT_EQ ((std::vector<int> { set.begin(), set.end() }), (std::vector<int> { 3, 64, 130, 187 }));
    EXPECT_EQ (set.size(), 4);
    EXPECT_FALSE (set.contains (300));

    set.erase (64);
    // Erasing a number the set cannot hold does nothing.
    set.erase (-5);
    EXPECT_EQ ((std::vector<int> { set.begin(), set.end() }), (std::vector<int> { 3, 130, 187 }));
}

TEST (HeldNote, SerialsStayUniqueAcrossThreads)
{
    // Four threads each take 20000 serials at the same time.
    constexpr int perThread = 20000;
    std::vector<std::vector<std::uint64_t>> taken (4);
    std::vector<std::thread> threads;
    for (auto& list : taken)
        threads.emplace_back ([&list] {
            for (int i = 0; i < perThread; ++i)
                list.push_back (HeldNote::takeSerial());
        });
    for (auto& t : threads)
        t.join();

    std::set<std::uint64_t> all;
    for (const auto& list : taken)
    {
        // Each thread sees its own serials rising. A union of 80000 distinct values shows that no
        // two threads got the same serial, and none of them was 0.
        EXPECT_TRUE (std::is_sorted (list.begin(), list.end()));
        all.insert (list.begin(), list.end());
    }
    EXPECT_EQ (all.size(), taken.size() * perThread);
    EXPECT_EQ (all.count (0), 0u);
}

TEST (NotesStateCapacity, APileOfRecordsNeverGrowsTheListPastItsReserve)
{
    NotesState notes;
    // The reserve is noted first, so the test can show that the list never reallocates.
    const auto capacity = notes.heldNotes.capacity();
    notes.setSustain (true);
    // Re-pressing keys at new velocities under the pedal piles up records.
    for (int i = 0; i < (int) capacity * 3; ++i)
    {
        // The velocity changes every 128 presses, so a repeated key is not an identical press and
        // adds a record. The note-off under the pedal then only marks that record released.
        notes.noteOn (i % 128, 1 + (i / 128) % 127, i % 16, 0);
        notes.noteOff (i % 128, false, i % 16);
    }
    notes.noteOn (60, 100, 0, 0);
    // After three reserves' worth of presses, the reserve is unchanged and the newest record is
    // still kept at the back.
    EXPECT_EQ (notes.heldNotes.capacity(), capacity);
    EXPECT_LE (notes.heldNotes.size(), capacity);
    EXPECT_EQ (notes.heldNotes.back().note, 60);
    for (const auto& record : notes.heldNotes)
        EXPECT_TRUE (notes.heldNoteNumbers.contains (record.note));
}
