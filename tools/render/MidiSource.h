#pragma once

#include "tools/render/RenderSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// What the renderer plays: MIDI events whose time stamps are seconds from the start, and the
// tempo the renderer's transport reports while they play.
struct MidiSource
{
    juce::MidiMessageSequence events;
    double bpm = 120.0;
};

std::optional<Phrase> phraseFromName (const juce::String& name);
juce::StringArray phraseNames();

MidiSource makePhrase (Phrase phrase);

// Reads a standard MIDI file: every track's events but the meta events, merged in time order;
// the tempo is the file's first tempo, 120 bpm when it has none. Returns an error text, empty
// on success.
juce::String readMidiFile (const juce::File& file, MidiSource& source);
