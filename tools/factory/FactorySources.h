#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

class ParameterList;

// The factory library as written in resources/factory: packs, templates and presets in the
// block format that resources/factory/README.md describes.
namespace Factory
{
    // Where a line came from, for messages: "file.txt:12".
    using Origin = juce::String;

    struct PackSource
    {
        juce::String folder;
        juce::String name;
        juce::String description;
        juce::String desktopDescription;
        juce::String webUrl;
        bool isMakerPack = false;
        bool jpegImage = false;
        juce::String motif;
        std::vector<juce::Colour> colours;
        Origin origin;
    };

    // One identifier set to a value, before the value is checked against the parameter table.
    struct Setting
    {
        juce::String identifier;
        juce::String value;
        Origin origin;
    };

    // A template or a preset. Presets belong to a pack; templates to none.
    struct Block
    {
        juce::String name;
        bool isTemplate = false;
        int pack = -1;
        std::vector<juce::String> categories;
        juce::String hand;
        std::vector<juce::String> parents;
        std::vector<Setting> settings;
        Origin origin;
    };

    struct Sources
    {
        std::vector<PackSource> packs;
        std::vector<Block> blocks;
    };

    // Thrown with a message that names the offending file and line.
    struct SourceError
    {
        juce::String message;
    };

    // Reads templates.txt, then every other .txt of the folder as one pack, in file-name order.
    Sources readSources (const juce::File& folder);

    // Parses one file's text into `sources`; `isPackFile` says whether it must open with a pack.
    void parseSourceText (Sources& sources, const juce::String& text, const juce::String& fileName, bool isPackFile);

    // Every setting of a block with its parents applied first, in order; the last setting of an
    // identifier wins. Throws on unknown parents and on cycles.
    std::map<juce::String, Setting> resolveSettings (const Sources& sources, const Block& block);

    // The value of `setting` in its parameter's own units. A parameter with choices takes its
    // display text (a destination name, "1/16", "0.5", "16th"), anything else a number inside
    // its range; "#" before a number gives the raw value. Throws on anything else.
    double resolveValue (const ParameterList& parameters, const Setting& setting);
}
