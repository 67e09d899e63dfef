#include "UserFolders.h"

bool createFolderIfMissing (const juce::File& folder)
{
    if (folder == juce::File())
        return false;
    if (! folder.exists())
        folder.createDirectory();
    return folder.isDirectory();
}

juce::File getDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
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
