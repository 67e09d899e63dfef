#pragma once

#include "plugin/InstrumentProcessor.h"

// An editor's use of its processor's MIDI mirror, for as long as the editor shows the keyboard.
// Events the processor queued before (a note whose note-off came while no editor was open
// would light its key for good) are thrown away before mirroring starts; closing stops the
// mirror and throws away what is left, so the next editor starts clean. Message thread only;
// the delegate must outlive the connection.
class MidiMirrorConnection
{
public:
    MidiMirrorConnection (InstrumentProcessor&, MidiProcessorDelegate&);
    ~MidiMirrorConnection();

    // The editor's timer tick: hands the queued events to the delegate.
    void drain();

private:
    void discardQueuedEvents();

    InstrumentProcessor& processor;
    MidiProcessorDelegate& delegate;

    JUCE_DECLARE_NON_COPYABLE (MidiMirrorConnection)
};
