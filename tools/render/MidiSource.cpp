/*
 * Supplies the MIDI the renderer plays. This is either one of four built-in phrases, written as
 * note pairs timed in seconds at 120 bpm, or the events of a standard MIDI file together with its
 * first tempo. One name table serves both the --phrase lookup and the list of names shown in help
 * and errors. Every result has its note-ons and note-offs matched before it is returned.
 */
#include "tools/render/MidiSource.h"

#include <array>

namespace
{
    struct PhraseName
    {
        Phrase phrase;
        const char* name;
    };

    // phraseNames lists the phrases in this order.
    constexpr std::array<PhraseName, 4> names { { { Phrase::standard, "standard" },
                                                  { Phrase::chord, "chord" },
                                                  { Phrase::arpeggio, "arpeggio" },
                                                  { Phrase::melody, "melody" } } };

    // Files larger than this are not MIDI a renderer is meant for.
    constexpr juce::int64 maximumMidiFileSize = 16 * 1024 * 1024;

    // At 120 bpm: a quarter note lasts half a second.
    constexpr double quarter = 0.5;

    void addNote (juce::MidiMessageSequence& events, int note, double start, double length, int velocity)
    {
        // Every note goes on MIDI channel 1, with its note-off at start + length.
        events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), start);
        events.addEvent (juce::MidiMessage::noteOff (1, note), start + length);
    }

    void addChord (juce::MidiMessageSequence& events, double start, double length)
    {
        for (const int note : { 48, 55, 60, 64, 71 })
            addNote (events, note, start, length, 96);
    }

    void addMelody (juce::MidiMessageSequence& events, double start)
    {
        // Eighth notes played slightly detached, the last one held.
        constexpr std::array<int, 8> notes { 72, 74, 76, 79, 77, 76, 74, 72 };
        // Steps are 0.25 s with notes 0.2 s long. The last note starts at 1.75 s and is held for
        // 1.0 s, so the melody spans 2.75 s. Velocities cycle 80, 95, 110.
        const double step = quarter / 2.0;
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const bool last = i + 1 == notes.size();
            addNote (events, notes[i], start + (double) i * step, last ? quarter * 2.0 : step * 0.8, 80 + (int) (i % 3) * 15);
        }
    }

    void addArpeggio (juce::MidiMessageSequence& events, double start)
    {
        constexpr std::array<int, 16> notes { 48, 51, 55, 60, 63, 67, 72, 75, 79, 75, 72, 67, 63, 60, 55, 51 };
        // Steps are 0.125 s with notes 0.09375 s long, so the arpeggio lasts 2 s. Every fourth
        // note, from the first, is accented at velocity 110.
        const double step = quarter / 4.0;
        for (std::size_t i = 0; i < notes.size(); ++i)
            addNote (events, notes[i], start + (double) i * step, step * 0.75, i % 4 == 0 ? 110 : 85);
    }
}

std::optional<Phrase> phraseFromName (const juce::String& name)
{
    for (const auto& entry : names)
        if (name == entry.name)
            return entry.phrase;
    return std::nullopt;
}

juce::StringArray phraseNames()
{
    juce::StringArray result;
    for (const auto& entry : names)
        result.add (entry.name);
    return result;
}

MidiSource makePhrase (Phrase phrase)
{
    MidiSource source;
    auto& events = source.events;

    switch (phrase)
    {
        case Phrase::standard:
            // The chord fills the first second and the melody starts as it ends, so the standard
            // phrase runs 3.75 s.
            addChord (events, 0.0, quarter * 2.0);
            addMelody (events, quarter * 2.0);
            break;
        case Phrase::chord:
            addChord (events, 0.0, quarter * 4.0);
            break;
        case Phrase::arpeggio:
            addArpeggio (events, 0.0);
            break;
        case Phrase::melody:
            addMelody (events, 0.0);
            break;
    }

    events.updateMatchedPairs();
    return source;
}

juce::String readMidiFile (const juce::File& file, MidiSource& source)
{
    if (! file.existsAsFile())
        return "no MIDI file at " + file.getFullPathName();
    // Checked before anything is read, so an oversized file is refused without being loaded.
    if (file.getSize() > maximumMidiFileSize)
        return file.getFullPathName() + " is too large for a MIDI file";

    juce::FileInputStream in (file);
    juce::MidiFile midiFile;
    if (! in.openedOk() || ! midiFile.readFrom (in, true))
        return file.getFullPathName() + " is not a standard MIDI file";

    juce::MidiMessageSequence tempos;
    midiFile.findAllTempoEvents (tempos);
    midiFile.convertTimestampTicksToSeconds();

    // Clears any earlier events and resets bpm to its default, so a file without tempo events
    // plays at 120 bpm.
    source = {};
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            if (! holder->message.isMetaEvent())
                source.events.addEvent (holder->message);
    source.events.updateMatchedPairs();

    if (tempos.getNumEvents() > 0)
    {
        // Only the first tempo is used: 0.6 seconds per quarter gives 60 / 0.6 = 100 bpm. A zero
        // or negative value leaves the default.
        const double secondsPerQuarter = tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote();
        if (secondsPerQuarter > 0.0)
            source.bpm = 60.0 / secondsPerQuarter;
    }
    return {};
}
