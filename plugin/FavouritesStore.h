#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The settings file that keeps the favourites text, shared by every instance on the machine.
//
// Instances save their own changes, not their whole list: under a lock held across processes,
// the file is read again and the favourites this instance added or removed since it last read
// them are applied to what the file holds now, so a favourite another instance saved meanwhile
// is kept.
class FavouritesStore
{
public:
    // The default file lives where JUCE keeps an application's settings on this platform.
    static juce::File defaultFile();

    explicit FavouritesStore (const juce::File& file = defaultFile());

    // Merges this instance's changes into the file and saves it; returns the merged text.
    juce::String store (const juce::String& text);
    // The text the file holds now.
    juce::String load();

    static constexpr const char* key = "favourites";

private:
    static juce::StringArray linesOf (const juce::String& text);

    juce::InterProcessLock processLock { "KeltroIlvexSettings" };
    std::unique_ptr<juce::PropertiesFile> properties;
    juce::StringArray lastSeen;
};
