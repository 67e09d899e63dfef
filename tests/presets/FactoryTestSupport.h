#pragma once

#include <juce_core/juce_core.h>

// A documents folder of one test, removed with everything in it. Its name is unique across
// processes, since CTest runs the tests of this suite side by side.
struct FactoryDocumentsFolder
{
    FactoryDocumentsFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("ilvex-factory-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~FactoryDocumentsFolder() { folder.deleteRecursively(); }

    const juce::File folder;
};
