/*
 * Finds the user's documents folder and the plug-in's data folder below it, creating its levels as
 * needed. On Linux and BSD, getDocumentsFolder reads user-dirs.dirs from getXdgConfigFolder
 * through RegularFile::read, and asks documentsFolderFromUserDirs which folder it names. When that
 * is not a folder, it falls back to ~/Documents; other platforms ask JUCE. getUserDataFolder walks
 * down from the documents folder and stops with an empty File at the first level that is not a
 * folder.
 */
#include "presets/UserFolders.h"

#include "presets/RegularFile.h"

namespace
{
    // Cap on the size of the user-dirs file read.
    constexpr juce::int64 maxUserDirsFileSize = 64 * 1024;

    juce::File homeFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    // XDG paths are absolute or ignored; JUCE would also take "~" as absolute.
    bool isAbsolutePath (const juce::String& path)
    {
        return path.startsWithChar ('/');
    }
}

bool createFolderIfMissing (const juce::File& folder)
{
    if (folder == juce::File())
        return false;
    // The result of createDirectory is not used: only whether a folder stands there afterwards
    // decides.
    if (! folder.exists())
        folder.createDirectory();
    return folder.isDirectory();
}

juce::File getDocumentsFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE reads ~/.config/user-dirs.dirs whatever XDG_CONFIG_HOME says, and reads it whatever
    // stands there: a pipe would block it.
    const auto home = homeFolder();
    if (const auto text = RegularFile::read (getXdgConfigFolder().getChildFile ("user-dirs.dirs"), maxUserDirsFileSize))
    {
        const auto named = documentsFolderFromUserDirs (juce::String::createStringFromData (text->getData(), (int) text->getSize()), home);
        // The named folder is used only when it is a folder now; otherwise ~/Documents is returned
        // without checking that it exists.
        if (named.isDirectory())
            return named;
    }
    return home == juce::File() ? juce::File() : home.getChildFile ("Documents");
   #else
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #endif
}

juce::File getXdgConfigFolder()
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An empty or relative XDG_CONFIG_HOME is ignored.
    if (isAbsolutePath (configHome))
        return juce::File (configHome);

    const auto home = homeFolder();
    return home == juce::File() ? juce::File() : home.getChildFile (".config");
}

juce::File documentsFolderFromUserDirs (const juce::String& userDirsText, const juce::File& home)
{
    juce::File named;
    // Each matching line overwrites the result, so the last one wins, even when it names no usable
    // folder.
    for (const auto& line : juce::StringArray::fromLines (userDirsText))
    {
        const auto trimmed = line.trim();
        if (! trimmed.startsWith ("XDG_DOCUMENTS_DIR"))
            continue;
        const auto key = trimmed.upToFirstOccurrenceOf ("=", false, false).trim();
        // startsWith also matches longer names such as XDG_DOCUMENTS_DIRS; comparing the whole key
        // skips them.
        if (key != "XDG_DOCUMENTS_DIR")
            continue;

        const auto path = trimmed.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        // "$HOME/Docs", quoted or not, becomes home/Docs; "$HOME/" becomes home itself and is then
        // turned into an empty File below.
        if (path.startsWith ("$HOME/") && home != juce::File())
            named = home.getChildFile (path.substring (6));
        else if (isAbsolutePath (path))
            named = juce::File (path);
        else
            named = juce::File();
    }
    return named == home ? juce::File() : named;
}

juce::File getUserDataFolder (const juce::File& documentsFolder, const juce::String& subfolder)
{
    if (documentsFolder == juce::File())
        return {};

    auto folder = documentsFolder.getChildFile ("KELTRO");
    if (! createFolderIfMissing (folder))
        return {};

    folder = folder.getChildFile ("KELTRO Ilvex");
    if (! createFolderIfMissing (folder))
        return {};

    // An empty subfolder gives the KELTRO Ilvex folder itself.
    if (subfolder.isNotEmpty())
    {
        folder = folder.getChildFile (subfolder);
        if (! createFolderIfMissing (folder))
            return {};
    }

    return folder;
}

juce::File getUserDataFolder (const juce::String& subfolder)
{
    return getUserDataFolder (getDocumentsFolder(), subfolder);
}
