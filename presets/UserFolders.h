#pragma once

#include <juce_core/juce_core.h>

// Creates the folder, with any missing parents, when nothing stands at the path. True only
// when a folder stands there afterwards: a file at the path is not a folder.
bool createFolderIfMissing (const juce::File& folder);

// The platform's documents folder: the shell's personal folder on Windows, the XDG documents
// folder (else ~/Documents) on Linux. Empty when the platform names none.
juce::File getDocumentsFolder();

// Linux: the folder for settings, $XDG_CONFIG_HOME when it holds an absolute path, else
// ~/.config.
juce::File getXdgConfigFolder();

// The folder XDG_DOCUMENTS_DIR names in the text of an XDG user-dirs file ("$HOME/..." or an
// absolute path). Empty when it names none, or names the home folder itself (which turns the
// documents folder off).
juce::File documentsFolderFromUserDirs (const juce::String& userDirsText, const juce::File& home);

// documentsFolder/KELTRO/KELTRO Ilvex[/subfolder], each level created when missing. An empty
// File when documentsFolder is empty or any level cannot be made.
juce::File getUserDataFolder (const juce::File& documentsFolder, const juce::String& subfolder);

// The same below the platform's documents folder.
juce::File getUserDataFolder (const juce::String& subfolder);
