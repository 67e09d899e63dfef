#pragma once

#include <juce_core/juce_core.h>

// The instrument's settings file: an XML property list as JUCE's PropertiesFile writes it
// (<PROPERTIES><VALUE name="..." val="..."/></PROPERTIES>), so files written before stay
// readable, and values this class does not know are written back as they were.
//
// The file lies in a folder the user controls: it is read only when it is a regular file of at
// most maxSize bytes, and parsed without DTDs or entities. Something else at its path (a pipe,
// a socket, a folder) counts as no file, and a save never replaces it.
class SettingsFile
{
public:
    static constexpr juce::int64 maxSize = 1 << 20;

    // While nothing at all stands at `file`, the values are read from `formerFile` (where an
    // earlier version kept them); the next save writes them to `file`.
    explicit SettingsFile (juce::File file, juce::File formerFile = {});

    // Reads the values again; none when the file is absent, not a regular file or damaged.
    void reload();

    juce::String getValue (const juce::String& key) const;
    void setValue (const juce::String& key, const juce::String& value);

    // Writes every value to a temporary file and renames it into place. False, with nothing
    // written, when something other than a regular file stands at the path or the write fails.
    bool save();

    // True when the last reload read the former file.
    bool holdsFormerFile() const noexcept { return readFormerFile; }

private:
    const juce::File file;
    const juce::File formerFile;
    juce::XmlElement values { "PROPERTIES" };
    bool readFormerFile = false;
};
