/*
 * Tests how IlvexProcessor and FavouritesStore deal with files on disk: user presets in the preset
 * folders and the favourites settings file. UserFilesFixture gives each test fresh
 * TemporaryLocations and helpers that write and read settings through juce::PropertiesFile in XML
 * form. This lets the tests check that the instrument's file stays readable in that format. The
 * tests cover special files that could block a reader, damaged settings files, moving settings
 * from a former location and the default paths on Linux.
 */
#include "plugin/IlvexProcessor.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryLocations.h"
#include "tests/support/UnusualFiles.h"

#include <gtest/gtest.h>

namespace
{
    struct UserFilesFixture : ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI juce;
        TemporaryLocations temporary;
        // Declared after temporary because it binds to temporary's member, which must already be
        // built.
        const IlvexProcessor::Locations& locations = temporary.locations;

        // Joins the names of UserFile presets with ", " in the manager's order, so one string
        // comparison checks both contents and order.
        static std::string userPresetNames (IlvexProcessor& processor)
        {
            juce::StringArray names;
            for (const auto* preset : processor.getPresetManager()->presets)
                if (preset->kind == PresetKind::UserFile)
                    names.add (preset->name);
            return names.joinIntoString (", ").toStdString();
        }

        // A settings file as JUCE's PropertiesFile wrote it before the instrument had its own.
        static void writeAsPropertiesFile (const juce::File& file, const juce::StringPairArray& values)
        {
            // XML storage on both write and read, so the helpers and the files under test use one
            // format.
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile properties (file, options);
            for (const auto& key : values.getAllKeys())
                properties.setValue (key, values[key]);
            ASSERT_TRUE (properties.save());
        }

        // Reads the file as PropertiesFile would, which checks that what FavouritesStore writes
        // stays in that format.
        static juce::String readAsPropertiesFile (const juce::File& file, const juce::String& key)
        {
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            return juce::PropertiesFile (file, options).getValue (key);
        }
    };
}

TEST_F (UserFilesFixture, PipesSocketsAndDevicesInThePresetFoldersNeitherBlockNorAreListed)
{
    juce::File presetFolder, dataFolder;
    {
        // A first instance creates the folders and one valid preset, then goes out of scope before
        // the special files are added.
        IlvexProcessor first (locations);
        ASSERT_TRUE (first.getPresetManager()->savePreset ("Valid", {}));
        presetFolder = first.getPresetManager()->getUserPresetFolder();
        dataFolder = first.getPresetManager()->getUserDataFolder();
    }

    const auto pipe = presetFolder.getChildFile ("fifo.ilvps");
    const auto loosePipe = dataFolder.getChildFile ("loose.ilvps");
    ASSERT_TRUE (UnusualFiles::makePipe (pipe));
    ASSERT_TRUE (UnusualFiles::makePipe (loosePipe));
    ASSERT_TRUE (UnusualFiles::makeSocket (presetFolder.getChildFile ("socket.ilvps")));
    ASSERT_TRUE (UnusualFiles::makeLink ("/dev/zero", presetFolder.getChildFile ("zero.ilvps")));
    // A link that points to itself, next to a link to a device and a directory that carries the
    // preset extension.
    ASSERT_TRUE (UnusualFiles::makeLink ("loop.ilvps", presetFolder.getChildFile ("loop.ilvps")));
    ASSERT_TRUE (presetFolder.getChildFile ("dir.ilvps").createDirectory().wasOk());

    // The watchdog exists before the processor, so both the constructor's scan and
    // rebuildUserPresets run under it. Only the one real preset, listed in upper case, may appear.
    const PipeWatchdog watchdog ({ pipe, loosePipe });
    IlvexProcessor processor (locations);
    EXPECT_EQ (userPresetNames (processor), "VALID");

    processor.getPresetManager()->rebuildUserPresets();
    EXPECT_EQ (userPresetNames (processor), "VALID");
    EXPECT_FALSE (watchdog.releasedAReader()) << "a read blocked on a named pipe";
}

TEST_F (UserFilesFixture, APipeInPlaceOfTheSettingsFileIsNeitherReadNorReplaced)
{
    ASSERT_TRUE (UnusualFiles::makePipe (locations.settingsFile));
    const PipeWatchdog watchdog ({ locations.settingsFile });
    {
        // In its own scope so anything the processor writes on destruction happens before the
        // checks below.
        IlvexProcessor processor (locations);
        auto& manager = *processor.getPresetManager();
        manager.presets.back()->setFavourite (true);
        manager.saveFavourites();
    }
    EXPECT_FALSE (watchdog.releasedAReader()) << "a read blocked on the settings pipe";
    // Saving favourites must leave the pipe in place rather than replace it with a regular file.
    EXPECT_TRUE (UnusualFiles::isPipe (locations.settingsFile));
}

TEST_F (UserFilesFixture, DamagedSettingsFilesGiveNoFavouritesAndAreReplacedBySaving)
{
    // Four damaged forms: binary garbage, a document that declares an entity and uses it in the
    // value, the wrong root element, and a valid document padded past SettingsFile::maxSize.
    const juce::String damaged[] = {
        "garbage \x01\x02",
        "<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY a \"aaaaaaaaaa\">]>"
        "<PROPERTIES><VALUE name=\"favourites\" val=\"&a;\"/></PROPERTIES>",
        "<OTHER><VALUE name=\"favourites\" val=\"ALL/X\"/></OTHER>",
        "<PROPERTIES><VALUE name=\"favourites\" val=\"ALL/X\"/></PROPERTIES>" + juce::String::repeatedString (" ", (int) SettingsFile::maxSize),
    };
    for (const auto& text : damaged)
    {
        ASSERT_TRUE (locations.settingsFile.replaceWithText (text));
        FavouritesStore store (locations.settingsFile);
        // Each damaged file loads as no favourites, and a store afterwards must overwrite it with
        // a readable file.
        EXPECT_EQ (store.load(), "") << text.substring (0, 60);
        store.store ("ALL/BASS");
        EXPECT_EQ (readAsPropertiesFile (locations.settingsFile, FavouritesStore::key), "ALL/BASS");
    }
}

TEST_F (UserFilesFixture, SettingsAtTheFormerPlaceAreReadUntilTheNewFileExists)
{
    const auto& former = locations.formerSettingsFile;
    juce::StringPairArray values;
    values.set (FavouritesStore::key, "ALL/OLD ONE\nPACK/OLD TWO");
    values.set ("window", "<BOUNDS x=\"1\"/>");
    // The former file holds a second key, window, to show that the first save carries over every
    // key and not only favourites.
    writeAsPropertiesFile (former, values);
    const auto formerText = former.loadFileAsString();

    FavouritesStore store (locations.settingsFile, former);
    EXPECT_EQ (store.load(), "ALL/OLD ONE\nPACK/OLD TWO");
    // Reading from the former place must not create the new file.
    EXPECT_FALSE (locations.settingsFile.exists());

    // The first save writes everything to the new place and leaves the former file alone.
    store.store ("ALL/OLD ONE\nPACK/OLD TWO\nALL/NEW");
    EXPECT_EQ (readAsPropertiesFile (locations.settingsFile, FavouritesStore::key), "ALL/OLD ONE\nPACK/OLD TWO\nALL/NEW");
    EXPECT_EQ (readAsPropertiesFile (locations.settingsFile, "window"), "<BOUNDS x=\"1\"/>");
    EXPECT_EQ (former.loadFileAsString(), formerText);

    // From then on only the new file counts.
    values.set (FavouritesStore::key, "ALL/CHANGED LATER");
    writeAsPropertiesFile (former, values);
    // Once the new file exists, the former file's later change is ignored.
    EXPECT_EQ (FavouritesStore (locations.settingsFile, former).load(), "ALL/OLD ONE\nPACK/OLD TWO\nALL/NEW");
}

TEST (FavouritesStoreLocation, OnLinuxSettingsLiveUnderTheXdgConfigFolder)
{
    ScopedEnvironment environment;
    environment.set ("HOME", "/home/someone");

    // A set XDG_CONFIG_HOME takes the place of HOME/.config; the empty value below falls back to
    // HOME/.config.
    environment.set ("XDG_CONFIG_HOME", "/elsewhere/config");
    EXPECT_EQ (FavouritesStore::defaultFile(), juce::File ("/elsewhere/config/Keltro/Keltro Ilvex.settings"));

    environment.set ("XDG_CONFIG_HOME", "");
    EXPECT_EQ (FavouritesStore::defaultFile(), juce::File ("/home/someone/.config/Keltro/Keltro Ilvex.settings"));
    // The former default sits directly under HOME, without .config.
    EXPECT_EQ (FavouritesStore::formerDefaultFile(), juce::File ("/home/someone/Keltro/Keltro Ilvex.settings"));
}
