/*
 * Switches the processor's MIDI mirror on for as long as the connection lives. At both ends it
 * empties the queue by draining it into a delegate whose callbacks do nothing.
 */
#include "gui/toolkit/MidiMirrorConnection.h"

namespace
{
    struct DiscardingDelegate : MidiProcessorDelegate
    {
        void noteOn (int, bool) override {}
        void noteOff (int, bool) override {}
        void pitchWheelMoved (float) override {}
        void modWheelMoved (float) override {}
    };
}

MidiMirrorConnection::MidiMirrorConnection (InstrumentProcessor& processorToUse, MidiProcessorDelegate& delegateToUse)
    : processor (processorToUse), delegate (delegateToUse)
{
    // Stale events are dropped before mirroring is switched on.
    discardQueuedEvents();
    processor.mirrorEnabled = true;
}

MidiMirrorConnection::~MidiMirrorConnection()
{
    // The mirror is switched off before the final discard, the reverse of the constructor's order.
    processor.mirrorEnabled = false;
    discardQueuedEvents();
}

void MidiMirrorConnection::drain()
{
    processor.drainMidiMirror (delegate);
}

void MidiMirrorConnection::discardQueuedEvents()
{
    DiscardingDelegate discard;
    processor.drainMidiMirror (discard);
}
