#pragma once

#include "engine/core/NotesState.h"

// The arpeggiator's output: the notes it started and ended in the current render call, each
// with its sample position, in the order they happened. An ended note is a record with
// velocity 0. With `clearAll` set, applyPendingReleases (called by the poly synth once it has
// taken the block's notes) empties the list, so it never carries more than one block's events.
class NotesStateArpeggiatorOut : public NotesState
{
public:
    void applyPendingReleases() override;

    // Appends the end of a note at `startOffset` (limited to 0..maxStartOffset). The record
    // carries the serial of the last record of that note number still in the list, or 0 when
    // the note was started in an earlier block.
    void addRelease (int note, int channel, float keyPosition, int startOffset);

    bool clearAll = true;
};
