/*
 * Checks how the Linux user folders are found: parsing the user-dirs text for the documents entry,
 * the XDG_CONFIG_HOME rule, and the fallbacks to ~/.config and ~/Documents. Environment variables
 * are changed through a ScopedEnvironment, and every file lives in a temporary folder.
 */
#include "tests/presets/PresetTestSupport.h"

#include "presets/UserFolders.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/UnusualFiles.h"

TEST (UserFolders, TheDocumentsFolderIsWhatTheUserDirsFileNames)
{
    const juce::File home ("/home/someone");
    // Only an absolute path or one starting with $HOME counts, and the last matching line wins.
    // The home folder itself, relative paths, a leading ~, a longer key and empty text all give an
    // empty File.
    const std::pair<const char*, juce::File> cases[] = {
        { "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home.getChildFile ("Dokumente") },
        { "# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_DOCUMENTS_DIR=\"/data/docs\"\n", juce::File ("/data/docs") },
        { "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", home.getChildFile ("b") },
        { "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", juce::File() },      // the home folder itself: turned off
        { "XDG_DOCUMENTS_DIR=\"$HOME\"\n", juce::File() },
        { "XDG_DOCUMENTS_DIR=\"relative/docs\"\n", juce::File() },
        { "XDG_DOCUMENTS_DIR=\"~/docs\"\n", juce::File() },
        { "XDG_DOCUMENTS_DIRX=\"/elsewhere\"\n", juce::File() },
        { "", juce::File() },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (documentsFolderFromUserDirs (text, home), expected) << text;
}

TEST (UserFolders, SettingsAndDocumentsFollowTheXdgFolders)
{
    TemporaryFolder temporary;
    const auto home = temporary.folder.getChildFile ("home");
    const auto config = temporary.folder.getChildFile ("config");
    ASSERT_TRUE (home.createDirectory().wasOk() && config.createDirectory().wasOk());

    ScopedEnvironment environment;
    // HOME points into the temporary folder so that $HOME and both fallbacks resolve there.
    environment.set ("HOME", home.getFullPathName());

    environment.set ("XDG_CONFIG_HOME", config.getFullPathName());
    EXPECT_EQ (getXdgConfigFolder(), config);
    // Not absolute, or empty: the default.
    for (const char* ignored : { "relative/config", "~/config", "" })
    {
        environment.set ("XDG_CONFIG_HOME", ignored);
        // Each rejected value falls back to .config below HOME.
        EXPECT_EQ (getXdgConfigFolder(), home.getChildFile (".config")) << ignored;
    }

    // Without a user-dirs file, or when it names a missing folder: ~/Documents.
    environment.set ("XDG_CONFIG_HOME", config.getFullPathName());
    EXPECT_EQ (getDocumentsFolder(), home.getChildFile ("Documents"));
    const auto userDirs = config.getChildFile ("user-dirs.dirs");
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));
    // The user-dirs entry is used only once the folder it names exists, as the next two checks
    // show.
    EXPECT_EQ (getDocumentsFolder(), home.getChildFile ("Documents"));
    ASSERT_TRUE (home.getChildFile ("Dokumente").createDirectory().wasOk());
    EXPECT_EQ (getDocumentsFolder(), home.getChildFile ("Dokumente"));

    // A pipe in place of the user-dirs file is never opened.
    ASSERT_TRUE (userDirs.deleteFile());
    ASSERT_TRUE (UnusualFiles::makePipe (userDirs));
    const PipeWatchdog watchdog ({ userDirs });
    // A pipe in the file's place gives the ~/Documents fallback without the watchdog releasing a
    // reader.
    EXPECT_EQ (getDocumentsFolder(), home.getChildFile ("Documents"));
    EXPECT_FALSE (watchdog.releasedAReader());
}
