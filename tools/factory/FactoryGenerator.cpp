/*
 * Reads the preset sources, builds the library, writes the archive, reads it back to check it and
 * writes the manifest, all in memory before any output file is touched. A source or check failure
 * therefore leaves the output folder as it was, prints the error's file-and-line message and exits
 * with 1. A wrong argument count exits with 2.
 */
#include "tools/factory/FactoryBuilder.h"

#include "engine/parameters/FmParameterList.h"

#include <iostream>

// ilvex_factory_generator <sources folder> <output folder>
//
// Writes FactoryPresets.zip, UserPicture.png and FactoryManifest.txt into the output folder.
// Exits with 1, naming the file and line at fault, when the sources or the archive fail a check.
int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: ilvex_factory_generator <sources folder> <output folder>\n";
        return 2;
    }

    // Both arguments are resolved against the current working directory.
    const juce::File sourcesFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File outputFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    try
    {
        const FmParameterList parameters;
        const auto sources = Factory::readSources (sourcesFolder);
        const auto library = Factory::buildLibrary (sources, parameters);
        const auto archive = Factory::writeArchive (library);
        Factory::checkArchive (archive, library, parameters);
        const auto manifest = Factory::writeManifest (library, archive);

        // The four steps are chained with ||, so the first failure skips the rest, but files
        // written before it stay replaced.
        if (! outputFolder.createDirectory()
            || ! outputFolder.getChildFile ("FactoryPresets.zip").replaceWithData (archive.getData(), archive.getSize())
            || ! outputFolder.getChildFile ("UserPicture.png").replaceWithData (library.userPicture.getData(),
                                                                                library.userPicture.getSize())
            || ! outputFolder.getChildFile ("FactoryManifest.txt").replaceWithText (manifest, false, false, "\n"))
        {
            std::cerr << "ilvex_factory_generator: cannot write into " << outputFolder.getFullPathName() << "\n";
            return 1;
        }
    }
    catch (const Factory::SourceError& error)
    {
        std::cerr << "ilvex_factory_generator: " << error.message << "\n";
        return 1;
    }

    return 0;
}
