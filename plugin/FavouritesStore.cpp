#include "FavouritesStore.h"

juce::File FavouritesStore::defaultFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Keltro Ilvex";
    options.folderName = "Keltro";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    return options.getDefaultFile();
}

FavouritesStore::FavouritesStore (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.processLock = &processLock;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    properties = std::make_unique<juce::PropertiesFile> (file, options);
}

juce::StringArray FavouritesStore::linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    lines.trim();
    lines.removeEmptyStrings();
    lines.removeDuplicates (false);
    return lines;
}

juce::String FavouritesStore::load()
{
    const juce::InterProcessLock::ScopedLockType lock (processLock);
    properties->reload();
    const auto text = properties->getValue (key);
    lastSeen = linesOf (text);
    return text;
}

juce::String FavouritesStore::store (const juce::String& text)
{
    const juce::InterProcessLock::ScopedLockType lock (processLock);
    properties->reload();

    const auto mine = linesOf (text);
    auto merged = linesOf (properties->getValue (key));

    for (const auto& line : lastSeen)
        if (! mine.contains (line))
            merged.removeString (line);
    for (const auto& line : mine)
        if (! lastSeen.contains (line))
            merged.addIfNotAlreadyThere (line);

    const auto result = merged.joinIntoString ("\n");
    properties->setValue (key, result);
    if (properties->needsToBeSaved())
        properties->save();
    lastSeen = merged;
    return result;
}
