#pragma once

#include "tools/factory/FactorySources.h"

#include <map>
#include <vector>

class ParameterList;

// Turns the library's sources into the archive the plug-in carries, checks the archive as the
// plug-in will read it, and describes it in a manifest that the plug-in lists its presets from
// and the tests read.
namespace Factory
{
    struct BuiltPreset
    {
        juce::String name;                          // as written, also the file name
        std::vector<juce::String> categories;       // lower case; empty in the legacy hand
        juce::String hand;                          // "system", "tabs" or "legacy"
        std::map<juce::String, double> values;      // every host parameter
        juce::MemoryBlock bytes;
    };

    struct BuiltPack
    {
        const PackSource* source = nullptr;
        juce::MemoryBlock info;
        juce::MemoryBlock picture;
        std::vector<BuiltPreset> presets;
    };

    struct Library
    {
        std::vector<BuiltPack> packs;
        juce::MemoryBlock userPicture;
    };

    // The archive's root folder entry and the one file beside the packs that is no preset.
    inline const juce::String rootEntry = "Presets/";
    inline const juce::String strayEntry = "Presets/About these .ilvps files.txt";

    // Throws SourceError for any value, name or pack the plug-in could not use.
    Library buildLibrary (const Sources& sources, const ParameterList& parameters);

    // "Presets/" first, the stray file, then each pack's folder entry before its files.
    // Folders are stored, files deflated; a fixed time stamp makes the bytes reproducible.
    juce::MemoryBlock writeArchive (const Library& library);

    // Reads the archive back the way the plug-in does and throws SourceError when an entry is
    // out of place, a preset does not read back to its values, a picture does not decode, or
    // the preset the plug-in loads first is missing.
    void checkArchive (const juce::MemoryBlock& archive, const Library& library, const ParameterList& parameters);

    // Tab-separated lines: entries, default, stray, pack and preset records.
    juce::String writeManifest (const Library& library, const juce::MemoryBlock& archive);
}
