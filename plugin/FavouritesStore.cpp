/*
 * Keeps the favourites text in a settings file shared by every instance, and merges each
 * instance's changes under a lock held across processes. load and store both take the lock, read
 * the file again, and record in lastSeen the lines they read or wrote. store compares its own text
 * with lastSeen to find this instance's additions and removals, and applies only those to the
 * file's current lines. Lines are compared after linesOf has trimmed them and dropped empty and
 * repeated ones.
 */
#include "plugin/FavouritesStore.h"

#include "presets/UserFolders.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
    // On Linux and BSD, defaultFile reuses only the folder name, application name and suffix set
    // here; other platforms take the whole file path from these options.
    juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Keltro Ilvex";
        options.folderName = "Keltro";
        options.filenameSuffix = "settings";
        options.osxLibrarySubFolder = "Application Support";
        return options;
    }
}

// Enters the lock, waiting at most lockTimeoutMilliseconds, and exits only if that enter
// succeeded. After a timeout the work goes on without the lock.
struct FavouritesStore::ProcessLock
{
    explicit ProcessLock (juce::InterProcessLock& lockToUse)
        : lock (lockToUse), held (lock.enter (lockTimeoutMilliseconds))
    {
    }

    ~ProcessLock()
    {
        if (held)
            lock.exit();
    }

    juce::InterProcessLock& lock;
    const bool held;
};

juce::File FavouritesStore::defaultFile()
{
   #if JUCE_LINUX || JUCE_BSD
    const auto options = settingsOptions();
    const auto folder = getXdgConfigFolder();
    // Without an XDG config folder there is no default file, and an empty File is returned.
    if (folder == juce::File())
        return {};
    return folder.getChildFile (options.folderName).getChildFile (options.applicationName + "." + options.filenameSuffix);
   #else
    return settingsOptions().getDefaultFile();
   #endif
}

juce::File FavouritesStore::formerDefaultFile()
{
   #if JUCE_LINUX || JUCE_BSD
    return settingsOptions().getDefaultFile();
   #else
    return {};
   #endif
}

FavouritesStore::FavouritesStore (const juce::File& file, const juce::File& formerFile)
    : settings (file, formerFile)
{
}

juce::StringArray FavouritesStore::linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    lines.trim();
    lines.removeEmptyStrings();
    // The comparison is case-sensitive, so lines that differ only in case are both kept.
    lines.removeDuplicates (false);
    return lines;
}

juce::String FavouritesStore::load()
{
    // The lock covers the reload and the read, so another instance's save cannot land between
    // them.
    const ProcessLock lock (processLock);
    settings.reload();
    const auto text = settings.getValue (key);
    lastSeen = linesOf (text);
    return text;
}

juce::String FavouritesStore::store (const juce::String& text)
{
    const ProcessLock lock (processLock);
    settings.reload();

    const auto mine = linesOf (text);
    auto merged = linesOf (settings.getValue (key));

    // Example: lastSeen is {A,B}, text is {B,C} and the file now holds {A,B,D}. A was removed
    // here, so it is taken out; C was added here, so it joins; D, saved by another instance,
    // stays. The result is {B,D,C}.
    for (const auto& line : lastSeen)
        if (! mine.contains (line))
            merged.removeString (line);
    for (const auto& line : mine)
        if (! lastSeen.contains (line))
            merged.addIfNotAlreadyThere (line);

    const auto result = merged.joinIntoString ("\n");
    // The file is also saved while the settings still come from the former file, so that a store
    // writes them to the current file even when the text is unchanged.
    if (result != settings.getValue (key) || settings.holdsFormerFile())
    {
        settings.setValue (key, result);
        settings.save();
    }
    // lastSeen becomes the merged list, not this instance's text, so the next store's changes are
    // measured against what the file now holds.
    lastSeen = merged;
    return result;
}
