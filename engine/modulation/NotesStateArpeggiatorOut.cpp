/*
 * Clears or trims the arpeggiator's note list for each block, and appends note ends that carry the
 * serial of the record they close.
 */
#include "engine/modulation/NotesStateArpeggiatorOut.h"

#include <algorithm>

void NotesStateArpeggiatorOut::applyPendingReleases()
{
    if (! clearAll)
    {
        NotesState::applyPendingReleases();
        return;
    }

    heldNotes.clear();
    heldNoteNumbers.clear();
    sustain = false;
    changed = false;
}

void NotesStateArpeggiatorOut::addRelease (int note, int channel, float keyPosition, int startOffset)
{
    // Searching from the back finds the newest record of this note, whose serial the end copies;
    // if none is found, the serial is 0.
    const auto last = std::find_if (heldNotes.rbegin(), heldNotes.rend(), [note] (const HeldNote& r) { return r.note == note; });

    HeldNote record;
    record.note = note;
    record.velocity = 0;
    record.channel = channel;
    record.keyPosition = keyPosition;
    record.startOffset = std::clamp (startOffset, 0, maxStartOffset);
    record.serial = last != heldNotes.rend() ? last->serial : 0;
    heldNotes.push_back (record);

    changed = true;
}
