#pragma once

// Receives the incoming notes and wheels that the on-screen keyboard mirrors. Called on the
// message thread only, from InstrumentProcessor::drainMidiMirror.
class MidiProcessorDelegate
{
public:
    virtual ~MidiProcessorDelegate() = default;
    virtual void noteOn (int note, bool alternate) = 0;
    virtual void noteOff (int note, bool alternate) = 0;
    virtual void pitchWheelMoved (float value) = 0;
    virtual void modWheelMoved (float value) = 0;
};
