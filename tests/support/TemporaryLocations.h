#pragma once

#include "plugin/IlvexProcessor.h"

// Preset and settings folders of an instrument under test, in a temporary folder removed
// afterwards, so tests never touch the user's own files.
struct TemporaryLocations
{
    TemporaryLocations()
    {
        folder.getFile().createDirectory();
        locations.documentsFolder = folder.getFile().getChildFile ("Documents");
        locations.settingsFile = folder.getFile().getChildFile ("settings.xml");
        locations.formerSettingsFile = folder.getFile().getChildFile ("former/settings.xml");
    }

    ~TemporaryLocations() { folder.getFile().deleteRecursively(); }

    juce::TemporaryFile folder;
    IlvexProcessor::Locations locations;
};
