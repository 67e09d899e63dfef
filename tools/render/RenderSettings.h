#pragma once

#include "engine/parameters/ParameterList.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The built-in phrases played when no MIDI file is given. The standard phrase holds a chord,
// plays a melody over it and releases everything, so one render shows attack, sustain and tail.
enum class Phrase
{
    standard,
    chord,
    arpeggio,
    melody
};

// One host parameter set before playback, in the parameter's own units.
struct ParameterSetting
{
    juce::String identifier;
    float value = 0.0f;
};

// Everything one offline render needs.
struct RenderSettings
{
    juce::File midiFile;                                  // when unset, `phrase` is played
    Phrase phrase = Phrase::standard;
    juce::File presetFile;                                // optional; applied before the settings
    std::vector<ParameterSetting> parameterSettings;      // applied in order, the last one wins
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 2.0;                             // rendered after the last MIDI event
    int numChannels = 2;
    std::uint32_t seed = 1;
    juce::File outputFile;
    bool floatSamples = false;                            // 32-bit float instead of 24-bit samples
};

// Why `value` cannot be given to the host parameter `identifier`, or an empty text when it can:
// the identifier must name a host parameter, the value must be finite, inside the parameter's
// range and whole for integer and on/off parameters.
juce::String checkParameterSetting (const ParameterList& parameters, const juce::String& identifier, double value);
