/*
 * Tests readMidiFile and the built-in phrases. A two-track file written in memory must come back
 * with its tempo and only its channel events, timed in seconds. Broken or missing files must give
 * errors that name the problem. Every phrase must pair each note-on with a note-off.
 */
#include "tools/render/MidiSource.h"

#include <gtest/gtest.h>

namespace
{
    // A two-track file at 90 bpm: the tempo in the first track, one note in the second.
    juce::MemoryBlock smallMidiFile()
    {
        juce::MidiMessageSequence conductor;
        // 60000000 / 90 truncates to 666666 microseconds per quarter, which reads back as about
        // 90.00009 bpm.
        conductor.addEvent (juce::MidiMessage::tempoMetaEvent (60000000 / 90), 0.0);
        conductor.addEvent (juce::MidiMessage::textMetaEvent (3, "lead"), 0.0);

        juce::MidiMessageSequence notes;
        // At 960 ticks per quarter, tick 960 is one quarter, 1200 is 1.25 quarters and 1920 is
        // two.
        notes.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), 960.0);
        notes.addEvent (juce::MidiMessage::controllerEvent (2, 1, 40), 1200.0);
        notes.addEvent (juce::MidiMessage::noteOff (2, 64), 1920.0);

        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (conductor);
        file.addTrack (notes);

        juce::MemoryOutputStream out;
        file.writeTo (out);
        return out.getMemoryBlock();
    }
}

TEST (MidiSource, AFileIsReadWithItsTempoAndTimesInSeconds)
{
    juce::TemporaryFile file (".mid");
    ASSERT_TRUE (file.getFile().replaceWithData (smallMidiFile().getData(), smallMidiFile().getSize()));

    MidiSource source;
    // An empty string means the file was read.
    ASSERT_EQ (readMidiFile (file.getFile(), source), "");

    EXPECT_NEAR (source.bpm, 90.0, 1.0e-3); // a file holds whole microseconds per quarter
    ASSERT_EQ (source.events.getNumEvents(), 3) << "meta events are not played";
    const double quarter = 60.0 / 90.0;
    EXPECT_TRUE (source.events.getEventPointer (0)->message.isNoteOn());
    // The file's quarter of 0.666666 s differs from 60 / 90 by less than 1e-6, inside the
    // tolerance.
    EXPECT_NEAR (source.events.getEventPointer (0)->message.getTimeStamp(), quarter, 1.0e-5);
    EXPECT_NEAR (source.events.getEventPointer (1)->message.getTimeStamp(), quarter * 1.25, 1.0e-5);
    EXPECT_NEAR (source.events.getEventPointer (2)->message.getTimeStamp(), quarter * 2.0, 1.0e-5);
}

TEST (MidiSource, UnreadableFilesAreReported)
{
    juce::TemporaryFile notMidi (".mid");
    ASSERT_TRUE (notMidi.getFile().replaceWithText ("MThd but not really a MIDI file"));

    MidiSource source;
    // Starts with the header tag but holds no valid header.
    EXPECT_TRUE (readMidiFile (notMidi.getFile(), source).contains ("not a standard MIDI file"));
    EXPECT_TRUE (readMidiFile (juce::File ("/nonexistent-folder/a.mid"), source).contains ("no MIDI file"));
}

TEST (MidiSource, EveryPhraseReleasesEveryNoteItPlays)
{
    for (const auto& name : phraseNames())
    {
        const auto phrase = phraseFromName (name);
        ASSERT_TRUE (phrase.has_value()) << name;

        const auto source = makePhrase (*phrase);
        int noteOns = 0;
        for (const auto* holder : source.events)
        {
            if (holder->message.isNoteOn())
            {
                ++noteOns;
                // The note-on's link to its matching note-off must be set.
                EXPECT_NE (holder->noteOffObject, nullptr) << name << " note " << holder->message.getNoteNumber();
            }
        }
        EXPECT_GT (noteOns, 0) << name;
    }
    // Names match exactly, so the capitalised form is not a phrase.
    EXPECT_FALSE (phraseFromName ("Chord").has_value());
}
