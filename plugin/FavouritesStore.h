#pragma once

#include "plugin/SettingsFile.h"

// The settings file that keeps the favourites text, shared by every instance on the machine.
//
// Instances save their own changes, not their whole list: under a lock held across processes,
// the file is read again and the favourites this instance added or removed since it last read
// them are applied to what the file holds now, so a favourite another instance saved meanwhile
// is kept.
class FavouritesStore
{
public:
    // On Linux $XDG_CONFIG_HOME/Keltro (else ~/.config/Keltro); elsewhere where JUCE keeps an
    // application's settings on the platform.
    static juce::File defaultFile();
    // Where earlier versions kept the file on Linux (the home folder itself); read while the
    // default file does not exist yet. Empty elsewhere.
    static juce::File formerDefaultFile();

    explicit FavouritesStore (const juce::File& file = defaultFile(), const juce::File& formerFile = formerDefaultFile());

    // Merges this instance's changes into the file and saves it; returns the merged text.
    juce::String store (const juce::String& text);
    // The text the file holds now.
    juce::String load();

    static constexpr const char* key = "favourites";

private:
    // Another process holding the lock longer than this is not waited for: the file is then
    // read and written without it (a save is one rename, so no reader sees half a file).
    static constexpr int lockTimeoutMilliseconds = 2000;

    struct ProcessLock;

    static juce::StringArray linesOf (const juce::String& text);

    juce::InterProcessLock processLock { "KeltroIlvexSettings" };
    SettingsFile settings;
    juce::StringArray lastSeen;
};
