/*
 * Exercises the preset manager against a temporary documents folder and an in-memory ZIP of three
 * factory presets. Each test first writes preset files, either into the user folder or loose in
 * the data folder above it. start() then builds a manager whose parser can be made to fail, and a
 * fake processor that counts loads and restores and holds the favourites text. The tests call
 * save, delete, load, filter and favourite operations and check both the listed presets and the
 * files on disk. servePendingRequests is called in place of the timer tick that applies sort
 * requests and scan results.
 */
#include "tests/presets/PresetTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <thread>

namespace
{
    using Names = std::vector<juce::String>;

    // Pack is the directory the preset is listed under; volume and categories are written into its
    // archive entry so tests can tell which preset was loaded.
    struct FactoryPreset
    {
        const char* pack;
        const char* name;
        double volume;
        Names categories;
    };

    // Factory presets stored in a ZIP under names the archive walk passes over, and listed
    // through the manager's archive hooks, as the factory packs are.
    const std::vector<FactoryPreset> factoryPresets {
        { "BASS", "SUB BASS", -3.0, { "bass" } },
        { "KEYS", "GRAND PIANO", -6.0, { "keys" } },
        { "KEYS", "E PIANO", -9.0, { "keys", "soft" } },
    };

    // Starts from the default state and changes only Volume, so a loaded preset is recognised by
    // its Volume alone. The result is the exact bytes of a preset file.
    juce::MemoryBlock presetBytes (const ParameterList& list, double volume, const Names& categories)
    {
        auto state = makeDefaultState (list);
        setStateValue (state, "Volume", volume);
        PresetParser parser;
        return PresetParser::toFileBytes (*parser.writePreset (state, &list, categories));
    }

    // Entry i is stored as "entry<i>.xml", so the index passed to addArchivePreset in presetsBuilt
    // matches the order of factoryPresets. The builder takes ownership of each stream, and the
    // stream keeps its own copy of the temporary bytes.
    juce::MemoryBlock makeArchive (const ParameterList& list)
    {
        juce::ZipFile::Builder builder;
        for (std::size_t i = 0; i < factoryPresets.size(); ++i)
        {
            const auto& preset = factoryPresets[i];
            builder.addEntry (new juce::MemoryInputStream (presetBytes (list, preset.volume, preset.categories), true), 9,
                              "entry" + juce::String ((int) i) + ".xml", juce::Time());
        }

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    class PackedPresetManager : public PresetManager
    {
    public:
        using PresetManager::PresetManager;

    protected:
        // Creates a pack directory the first time a pack name appears. For BASS, KEYS, KEYS that
        // makes two directories in that order, which is the order the tests expect after ALL, USER
        // and FAVOURITES.
        void presetsBuilt() override
        {
            std::map<juce::String, PresetDirectory*> packs;
            for (std::size_t i = 0; i < factoryPresets.size(); ++i)
            {
                // operator[] inserts a null entry for an unseen pack, so the check below adds each
                // pack exactly once.
                auto& pack = packs[factoryPresets[i].pack];
                if (pack == nullptr)
                    pack = addPackDirectory (factoryPresets[i].pack);
                addArchivePreset ((int) i, pack, factoryPresets[i].name);
            }
        }
    };

    // A parser whose writer can be made to fail.
    class FailingParser : public PresetParser
    {
    public:
        // Returning no document stands for a failed write. Tests use it to check that a save
        // reports failure and leaves the old file alone.
        std::unique_ptr<juce::XmlElement> writePreset (juce::ValueTree state, const ParameterList* parameters,
                                                       std::vector<juce::String> categories) override
        {
            if (failWrites)
                return nullptr;
            return PresetParser::writePreset (state, parameters, categories);
        }

        bool failWrites = false;
    };

    Names namesOf (const std::vector<Preset*>& presets)
    {
        Names names;
        for (const auto* p : presets)
            names.push_back (p->name);
        return names;
    }

    // Sorted so comparisons don't depend on the order the file system lists entries in.
    Names presetFileNames (const juce::File& folder)
    {
        Names names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            names.push_back (file.getFileName());
        std::sort (names.begin(), names.end());
        return names;
    }

    // Recursive, with paths relative to the folder and sorted, so two snapshots compare equal only
    // if nothing was created, moved or removed anywhere below.
    juce::StringArray everyPathBelow (const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            paths.add (file.getRelativePathFrom (folder));
        paths.sort (false);
        return paths;
    }
}

class PresetManagerTest : public ::testing::Test
{
protected:
    juce::File presetFolder() const { return dataFolder().getChildFile ("Presets"); }
    // The data folder lies two levels below the documents folder. Loose files go here, and user
    // presets go in its Presets folder.
    juce::File dataFolder() const { return documents.folder.getChildFile ("KELTRO").getChildFile ("KELTRO Ilvex"); }

    // Creates the parent folders first. The bytes are built twice, once for the data and once for
    // the size, which works because presetBytes gives the same output for the same input.
    void writePresetFile (const juce::File& file, double volume, const Names& categories = {})
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithData (presetBytes (list, volume, categories).getData(),
                                           presetBytes (list, volume, categories).getSize()));
    }

    // An empty default name selects nothing at start. A default-constructed folder means the
    // test's own documents folder. The fixture keeps a raw pointer to the parser so tests can
    // switch its failure on after the manager has taken ownership.
    void start (std::string defaultPresetName = {}, juce::File documentsFolder = {})
    {
        auto parserToUse = std::make_unique<FailingParser>();
        parser = parserToUse.get();
        manager = std::make_unique<PackedPresetManager> ("ilvps", archive.getData(), archive.getSize(),
                                                         std::move (defaultPresetName), std::move (parserToUse),
                                                         documentsFolder == juce::File() ? documents.folder
                                                                                         : documentsFolder);
        // The processor points back at the manager before initialise, which is where the library
        // is built and the default preset loaded.
        processor.manager = manager.get();
        manager->initialise (nullptr, &processor, makeDefaultState (list));
    }

    Preset* find (const juce::String& name) const
    {
        for (auto* p : manager->presets)
            if (p->name == name)
                return p;
        return nullptr;
    }

    // Used to check that a name shadowed or re-saved is listed only once.
    int countNamed (const juce::String& name) const
    {
        return (int) std::count_if (manager->presets.begin(), manager->presets.end(),
                                    [&name] (const Preset* p) { return p->name == name; });
    }

    // Members are built in this order: processor and archive both read list, so list must come
    // before them. Destruction runs in reverse, so manager goes before the folder is removed.
    TemporaryFolder documents;
    PresetTestParameterList list;
    FakeProcessor processor { list };
    juce::MemoryBlock archive = makeArchive (list);
    FailingParser* parser = nullptr;
    std::unique_ptr<PresetManager> manager;
};

TEST_F (PresetManagerTest, InitialiseBuildsTheLibraryAndLoadsTheDefaultPreset)
{
    writePresetFile (presetFolder().getChildFile ("Mine.ilvps"), -1.0, { "pads" });
    start ("grand piano");

    Names directories;
    for (const auto* d : manager->directories)
        directories.push_back (d->name);
    // The fixed directories come first, then the packs in the order presetsBuilt added them.
    EXPECT_EQ (directories, (Names { "ALL", "USER", "FAVOURITES", "BASS", "KEYS" }));
    // DEFAULT is listed first and belongs to ALL, but ALL's own preset list stays empty.
    EXPECT_EQ (manager->presets.front()->name, "DEFAULT");
    EXPECT_EQ (manager->presets.front()->directory, manager->directories.front());
    EXPECT_TRUE (manager->directories.front()->presets.empty());

    auto* grand = find ("GRAND PIANO");
    ASSERT_NE (grand, nullptr);
    EXPECT_EQ (grand->kind, PresetKind::ArchiveEntry);
    // A factory preset is tagged with ALL and its pack name. Its categories come from the file.
    EXPECT_EQ (grand->tags, (Names { "ALL", "KEYS" }));
    EXPECT_EQ (grand->categories, (Names { "keys" }));
    EXPECT_EQ (manager->currentPreset, grand);
    // The default name "grand piano" matched GRAND PIANO despite the case, and its Volume of -6
    // reached the processor.
    EXPECT_EQ (stateValue (processor.state, "Volume"), -6.0);
    EXPECT_FALSE (manager->isModified);

    EXPECT_EQ (manager->userDirectory->packInfo.packName, "User Presets");
    EXPECT_EQ (manager->userDirectory->packInfo.packDescription, "Your own amazing presets!");

    // The first timer tick serves the sort request once.
    const int restores = processor.restores;
    // Cleared so that the change flag seen next comes from this tick alone.
    manager->presetListChanged = false;
    manager->servePendingRequests();
    EXPECT_FALSE (manager->needsSort);
    EXPECT_TRUE (manager->presetListChanged);
    EXPECT_EQ (processor.restores, restores + 1);
    // After the sort, DEFAULT stays first and the rest are in name order. MINE is the user file's
    // name in upper case.
    EXPECT_EQ (namesOf (manager->presets), (Names { "DEFAULT", "E PIANO", "GRAND PIANO", "MINE", "SUB BASS" }));
}

TEST_F (PresetManagerTest, AnUnknownDefaultNameLeavesNoCurrentPreset)
{
    start ("NO SUCH PRESET");
    EXPECT_EQ (manager->currentPreset, nullptr);
    // An unknown default name loads nothing.
    EXPECT_EQ (processor.loads, 0);
    EXPECT_FALSE (manager->selectPresetByName ("nothing", true));

    // A host state saved without a current preset names "Default".
    EXPECT_TRUE (manager->selectPresetByName ("Default", false));
    // "Default" matches the DEFAULT preset. With loading off, it becomes current and selected
    // without a load.
    EXPECT_EQ (manager->currentPreset, manager->presets.front());
    EXPECT_EQ (manager->selectedPreset, manager->presets.front());
    EXPECT_EQ (processor.loads, 0);
}

TEST_F (PresetManagerTest, LoadingSetsTheFlagsAndTheCurrentPresetOnce)
{
    start();
    auto* grand = find ("GRAND PIANO");
    manager->isModified = true;
    manager->currentPresetChanged = false;

    // A null preset is refused and changes neither flag.
    EXPECT_FALSE (manager->loadPreset (nullptr));
    EXPECT_TRUE (manager->loadPreset (grand));
    EXPECT_FALSE (manager->isModified);
    EXPECT_TRUE (manager->currentPresetChanged);
    EXPECT_EQ (processor.loads, 1);

    manager->isModified = true;
    manager->selectedPreset = nullptr;
    // Loading the preset that is already current reports false. It still selects it again but
    // leaves the modified flag and the load count as they were.
    EXPECT_FALSE (manager->loadPreset (grand));
    EXPECT_EQ (manager->selectedPreset, grand);
    EXPECT_TRUE (manager->isModified);
    EXPECT_EQ (processor.loads, 1);

    // DEFAULT loads every default, whatever the state was before.
    EXPECT_TRUE (manager->loadPreset (manager->presets.front()));
    // DEFAULT brings Volume back from GRAND PIANO's -6 to its default of 0.
    EXPECT_EQ (stateValue (processor.state, "Volume"), 0.0);
}

TEST_F (PresetManagerTest, SavedPresetIsListedAndLoadsItsValues)
{
    start();
    setStateValue (processor.state, "Volume", -12.0);
    setStateValue (processor.state, "FilterCutoff", 300.0);

    auto* handedBack = manager->savePreset ("My Sound", { "Pads" });
    ASSERT_NE (handedBack, nullptr);

    const auto file = presetFolder().getChildFile ("My Sound.ilvps");
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    PresetParser writer;
    // The file holds exactly what the writer makes from the whole processor state and the given
    // categories.
    EXPECT_EQ (written, PresetParser::toFileBytes (*writer.writePreset (processor.state, &list, { "Pads" })));

    auto* saved = find ("MY SOUND");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->kind, PresetKind::UserFile);
    EXPECT_EQ (saved->file, file);
    EXPECT_EQ (saved->tags, (Names { "ALL", "USER" }));
    // "Pads" is stored in lower case.
    EXPECT_EQ (saved->categories, (Names { "pads" }));
    EXPECT_EQ (manager->userDirectory->presets, std::vector<Preset*> { saved });
    EXPECT_EQ (handedBack, saved);

    // Resetting to defaults makes sure the values checked below come from the file.
    processor.state = makeDefaultState (list);
    EXPECT_TRUE (manager->selectPresetByName ("My Sound", true));
    EXPECT_EQ (manager->currentPreset, saved);
    EXPECT_EQ (stateValue (processor.state, "Volume"), -12.0);
    EXPECT_EQ (stateValue (processor.state, "FilterCutoff"), 300.0);
    EXPECT_EQ (presetFileNames (presetFolder()), (Names { "My Sound.ilvps" }));
}

// A user preset saved under a factory preset's name is the one handed back, whichever of the
// two the name order puts first.
TEST_F (PresetManagerTest, SavingUnderAFactoryNameHandsBackTheUserPreset)
{
    start();
    // Includes the same factory name in three spellings, so later saves overwrite the first user
    // file rather than adding new ones. Each save must still hand back the user preset, not the
    // factory one of the same upper-case name.
    for (const juce::String name : { "Grand Piano", "GRAND PIANO", "grand piano", "Sub Bass", "E Piano" })
    {
        auto* saved = manager->savePreset (name, { "keys" });
        ASSERT_NE (saved, nullptr) << name;
        EXPECT_EQ (saved->kind, PresetKind::UserFile) << name;
        EXPECT_EQ (saved->directory, manager->userDirectory) << name;
        EXPECT_EQ (saved->name, name.toUpperCase());
        EXPECT_EQ (saved->file.getParentDirectory(), presetFolder());
    }
}

TEST_F (PresetManagerTest, UserFolderFilesShadowLooseFilesOfTheSameName)
{
    // Old.ilvps and old.ilvps differ only in case. The copy in Presets must win, and the loose
    // copy must not be listed a second time.
    writePresetFile (dataFolder().getChildFile ("Old.ilvps"), -1.0);
    writePresetFile (presetFolder().getChildFile ("old.ilvps"), -2.0);
    writePresetFile (dataFolder().getChildFile ("Loose.ilvps"), -3.0);
    // Files without the preset extension are not listed, and neither are folders that carry it.
    writePresetFile (dataFolder().getChildFile ("notes.txt"), -4.0);
    ASSERT_TRUE (presetFolder().getChildFile ("Folder.ilvps").createDirectory().wasOk());
    start();

    EXPECT_EQ (countNamed ("OLD"), 1);
    EXPECT_EQ (find ("OLD")->file, presetFolder().getChildFile ("old.ilvps"));
    ASSERT_NE (find ("LOOSE"), nullptr);
    EXPECT_EQ (find ("LOOSE")->file, dataFolder().getChildFile ("Loose.ilvps"));
    EXPECT_EQ (find ("FOLDER"), nullptr);
    EXPECT_EQ (find ("NOTES"), nullptr);
}

TEST_F (PresetManagerTest, SavingMovesALooseFileIntoThePresetFolder)
{
    writePresetFile (dataFolder().getChildFile ("My Sound.ilvps"), -1.0);
    start();
    ASSERT_NE (find ("MY SOUND"), nullptr);

    // Saving under a loose file's name writes into Presets and removes the loose copy, so the name
    // stays listed once.
    ASSERT_TRUE (manager->savePreset ("My Sound", {}));
    EXPECT_FALSE (dataFolder().getChildFile ("My Sound.ilvps").exists());
    EXPECT_EQ (countNamed ("MY SOUND"), 1);
    EXPECT_EQ (find ("MY SOUND")->file, presetFolder().getChildFile ("My Sound.ilvps"));
}

TEST_F (PresetManagerTest, OverwritingReplacesThePresetsOwnFileWhateverItsCase)
{
    // The file name is lower case while the listed name is upper case. Saving must rewrite this
    // file rather than add a second one whose name differs only in case.
    writePresetFile (presetFolder().getChildFile ("my sound.ilvps"), -1.0);
    start();
    setStateValue (processor.state, "Volume", -20.0);

    // The editor saves over the current preset under its upper-case name.
    ASSERT_TRUE (manager->savePreset (find ("MY SOUND")->name, {}));
    EXPECT_EQ (presetFileNames (presetFolder()), (Names { "my sound.ilvps" }));
    EXPECT_EQ (countNamed ("MY SOUND"), 1);

    processor.state = makeDefaultState (list);
    ASSERT_TRUE (manager->loadPreset (find ("MY SOUND")));
    EXPECT_EQ (stateValue (processor.state, "Volume"), -20.0);
}

TEST_F (PresetManagerTest, RebuildsNeverLeaveTheCurrentOrSelectedPresetDangling)
{
    writePresetFile (presetFolder().getChildFile ("A.ilvps"), -1.0);
    start();

    ASSERT_TRUE (manager->loadPreset (find ("A")));
    // Saving rebuilds the user presets. A current or selected user preset from before is cleared
    // rather than left pointing at a replaced object.
    ASSERT_TRUE (manager->savePreset ("B", {}));
    EXPECT_EQ (manager->currentPreset, nullptr);
    EXPECT_EQ (manager->selectedPreset, nullptr);

    ASSERT_TRUE (manager->loadPreset (find ("GRAND PIANO")));
    // Factory presets survive the rebuild, so a current factory preset is kept.
    ASSERT_TRUE (manager->savePreset ("C", {}));
    EXPECT_EQ (manager->currentPreset, find ("GRAND PIANO"));
}

TEST_F (PresetManagerTest, DeletingTheCurrentPresetClearsItAndRewritesTheFavourites)
{
    writePresetFile (presetFolder().getChildFile ("A.ilvps"), -1.0);
    writePresetFile (presetFolder().getChildFile ("B.ilvps"), -2.0);
    // This loose file is shadowed by Presets/A.ilvps, yet deleting A must remove it too.
    writePresetFile (dataFolder().getChildFile ("a.ilvps"), -3.0);
    // Favourites text holds one "DIRECTORY/NAME" entry per line.
    processor.favourites = "USER/A\nUSER/B\n";
    start();
    ASSERT_TRUE (find ("A")->isFavourite);

    ASSERT_TRUE (manager->loadPreset (find ("A")));
    manager->currentPresetChanged = false;
    // Set so the test can see that deletion clears the shown name.
    manager->presetName = "A";
    ASSERT_TRUE (manager->deletePreset (find ("A")));

    // The shown name follows: the change is flagged and the deleted name is not kept.
    EXPECT_TRUE (manager->currentPresetChanged);
    EXPECT_TRUE (manager->presetName.isEmpty());

    EXPECT_EQ (presetFileNames (presetFolder()), (Names { "B.ilvps" }));
    EXPECT_FALSE (dataFolder().getChildFile ("a.ilvps").exists());
    EXPECT_EQ (find ("A"), nullptr);
    EXPECT_EQ (manager->currentPreset, nullptr);
    EXPECT_EQ (manager->selectedPreset, nullptr);
    // The favourites are saved again without the deleted preset.
    EXPECT_EQ (processor.favourites, "USER/B\n");
}

TEST_F (PresetManagerTest, OnlyUserPresetsWithAFileAreDeleted)
{
    writePresetFile (presetFolder().getChildFile ("Gone.ilvps"), -1.0);
    writePresetFile (dataFolder().getChildFile ("Loose.ilvps"), -1.0);
    start();

    EXPECT_FALSE (manager->deletePreset (nullptr));
    // Null, DEFAULT and archive presets all have no user file, so each is refused.
    EXPECT_FALSE (manager->deletePreset (manager->presets.front()));
    EXPECT_FALSE (manager->deletePreset (find ("GRAND PIANO")));

    // The file vanishes behind the manager's back. A preset whose file no longer exists is
    // refused.
    ASSERT_TRUE (presetFolder().getChildFile ("Gone.ilvps").deleteFile());
    EXPECT_FALSE (manager->deletePreset (find ("GONE")));

    // A preset built outside the manager's list is refused even though its file exists, so the
    // file stays.
    Preset outsider ("LOOSE", manager->userDirectory, {}, {});
    outsider.kind = PresetKind::UserFile;
    outsider.file = dataFolder().getChildFile ("Loose.ilvps");
    EXPECT_FALSE (manager->deletePreset (&outsider));
    EXPECT_TRUE (outsider.file.exists());

    EXPECT_TRUE (manager->deletePreset (find ("LOOSE")));
    EXPECT_FALSE (dataFolder().getChildFile ("Loose.ilvps").exists());
}

TEST_F (PresetManagerTest, FiltersByDirectoryCategoryAndSearchText)
{
    writePresetFile (presetFolder().getChildFile ("My Pad.ilvps"), -1.0, { "pads" });
    processor.favourites = "USER/MY PAD\nKEYS/E PIANO\n";
    start();
    // Serves the pending sort so every filtered list comes out in name order.
    manager->servePendingRequests();

    // Index 4 is KEYS, after ALL, USER, FAVOURITES and BASS.
    auto* keys = manager->directories[4];
    ASSERT_EQ (keys->name, "KEYS");
    EXPECT_EQ (keys->presets.size(), 2u);

    struct Case
    {
        const char* name;
        PresetDirectory* directory;
        Names categories;
        juce::String search;
        Names expected;
    };

    // A null directory means no directory filter. Categories match any listed one and compare
    // case-sensitively against the lower-case stored ones. The search text is one substring
    // matched without regard to case.
    const std::vector<Case> cases {
        { "everything", nullptr, {}, {}, { "DEFAULT", "E PIANO", "GRAND PIANO", "MY PAD", "SUB BASS" } },
        { "ALL directory", manager->directories[0], {}, {}, { "DEFAULT", "E PIANO", "GRAND PIANO", "MY PAD", "SUB BASS" } },
        { "any of the categories", nullptr, { "bass", "pads" }, {}, { "MY PAD", "SUB BASS" } },
        { "categories are lower-case", nullptr, { "Bass" }, {}, {} },
        { "search ignores case", nullptr, {}, "pia", { "E PIANO", "GRAND PIANO" } },
        { "search is one substring", nullptr, {}, "pia no", {} },
        { "search in capitals", nullptr, {}, "PIANO", { "E PIANO", "GRAND PIANO" } },
        { "favourites", manager->directories[2], {}, {}, { "E PIANO", "MY PAD" } },
        { "user", manager->userDirectory, {}, {}, { "MY PAD" } },
        { "pack", keys, {}, {}, { "E PIANO", "GRAND PIANO" } },
        { "pack and category", keys, { "soft" }, {}, { "E PIANO" } },
        { "pack and search", keys, {}, "grand", { "GRAND PIANO" } },
    };

    for (const auto& c : cases)
    {
        manager->selectedDirectory = c.directory;
        manager->categoryFilter = c.categories;
        manager->searchText = c.search;
        EXPECT_EQ (namesOf (manager->getFilteredPresets()), c.expected) << c.name;
    }
}

TEST_F (PresetManagerTest, FavouritesRoundTripThroughTheSettingsText)
{
    writePresetFile (presetFolder().getChildFile ("My Sound.ilvps"), -1.0);
    start();
    manager->servePendingRequests();

    manager->presets.front()->setFavourite (true);
    find ("GRAND PIANO")->setFavourite (true);
    find ("MY SOUND")->setFavourite (true);
    manager->saveFavourites();
    // Each entry is written with the preset's directory: ALL for DEFAULT, the pack name for
    // archive presets and USER for user files. Entries follow list order.
    EXPECT_EQ (processor.favourites, "ALL/DEFAULT\nKEYS/GRAND PIANO\nUSER/MY SOUND\n");

    // Loading replaces the whole set, so GRAND PIANO loses its flag. Only exact "DIRECTORY/NAME"
    // lines naming a listed preset count. A missing directory, an extra or trailing slash, an
    // unknown name, the line ending in CR and the lone slash all match nothing.
    manager->loadFavourites ("USER/MY SOUND\nALL/DEFAULT\nGRAND PIANO\nKEYS/GRAND/PIANO\nBASS/SUB BASS/\n"
                             "USER/NOBODY\nKEYS/E PIANO\r\n\n/\n");

    Names favourites;
    for (const auto* p : manager->presets)
        if (p->isFavourite)
            favourites.push_back (p->name);
    EXPECT_EQ (favourites, (Names { "DEFAULT", "MY SOUND" }));
    // A favourite gains the FAVOURITES tag, and losing the flag removes it again.
    EXPECT_EQ (find ("MY SOUND")->tags, (Names { "ALL", "USER", "FAVOURITES" }));
    EXPECT_EQ (find ("GRAND PIANO")->tags, (Names { "ALL", "KEYS" }));

    // A rebuild keeps the favourites the settings hold.
    manager->saveFavourites();
    manager->rebuildUserPresets();
    EXPECT_TRUE (find ("MY SOUND")->isFavourite);
}

TEST_F (PresetManagerTest, UnsafeNamesNeverWriteOutsideThePresetFolder)
{
    start();
    const auto before = everyPathBelow (documents.folder);
    const auto escaped = documents.folder.getChildFile ("escaped");

    // Separators, parent references, home and absolute paths, a drive prefix, blank names and
    // control characters must all be refused by savePreset and by isValidPresetName alike.
    const std::vector<juce::String> names {
        "../escaped", "../../../escaped", "../../../escaped/x", escaped.getFullPathName(), "a/b", "a\\b", "~",
        "~/escaped", "", "   ", "\t", ".", "..", "...", "line\nbreak", "bell\a", "C:escaped",
    };

    for (const auto& name : names)
    {
        EXPECT_FALSE (manager->savePreset (name, {})) << name;
        EXPECT_FALSE (PresetManager::isValidPresetName (name)) << name;
    }

    // Nothing may appear, move or vanish anywhere below the documents folder.
    EXPECT_EQ (everyPathBelow (documents.folder), before);
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("escaped.ilvps").exists());

    // Dots inside or at the end of a name, punctuation and a non-ASCII name are all accepted, and
    // each makes its own file.
    for (const auto& name : { juce::String ("My Sound"), juce::String ("Dreams..."), juce::String ("a..b"),
                              juce::String ("Bass & Pads (v2)"), juce::String::fromUTF8 ("\xc3\x89t\xc3\xa9") })
        EXPECT_TRUE (manager->savePreset (name, {})) << name;
    EXPECT_EQ (presetFileNames (presetFolder()).size(), 5u);
}

TEST_F (PresetManagerTest, AFailedWriteKeepsTheOldFileAndReportsFailure)
{
    writePresetFile (presetFolder().getChildFile ("Keep.ilvps"), -1.0, { "pads" });
    // The same name also lies loose in the data folder, so a save would otherwise have moved it.
    writePresetFile (dataFolder().getChildFile ("Keep.ilvps"), -2.0);
    start();
    juce::MemoryBlock before;
    ASSERT_TRUE (presetFolder().getChildFile ("Keep.ilvps").loadFileAsData (before));

    parser->failWrites = true;
    setStateValue (processor.state, "Volume", -30.0);
    EXPECT_FALSE (manager->savePreset ("Keep", {}));
    // Failure is reported both when overwriting and for a new name.
    EXPECT_FALSE (manager->savePreset ("Fresh", {}));

    juce::MemoryBlock after;
    ASSERT_TRUE (presetFolder().getChildFile ("Keep.ilvps").loadFileAsData (after));
    // The old file keeps its bytes, the loose copy stays, and no new or temporary file is left
    // behind.
    EXPECT_EQ (after, before);
    EXPECT_TRUE (dataFolder().getChildFile ("Keep.ilvps").exists());
    EXPECT_EQ (presetFileNames (presetFolder()), (Names { "Keep.ilvps" }));
    // The listed preset still shows the categories of the file it kept.
    EXPECT_EQ (find ("KEEP")->categories, (Names { "pads" }));
}

TEST_F (PresetManagerTest, WithoutAUserFolderNothingIsListedSavedOrDeleted)
{
    const auto blocked = documents.folder.getChildFile ("blocked");
    // A file stands where the user folder's parent should be, so the user folder can't be created.
    ASSERT_TRUE (blocked.create().wasOk());
    start ({}, blocked);
    manager->servePendingRequests();

    // Only DEFAULT and the factory presets are listed.
    EXPECT_EQ (namesOf (manager->presets), (Names { "DEFAULT", "E PIANO", "GRAND PIANO", "SUB BASS" }));
    EXPECT_FALSE (manager->savePreset ("Any", {}));
    // The failed save left the blocking file in place.
    EXPECT_TRUE (blocked.existsAsFile());
}

TEST_F (PresetManagerTest, TheUserDirectoryShowsItsPicture)
{
    juce::Image picture (juce::Image::RGB, 8, 8, true);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));

    auto parserToUse = std::make_unique<PresetParser>();
    // Built with no archive at all, and the picture is set before initialise builds the user
    // directory.
    PresetManager withPicture ("ilvps", nullptr, 0, {}, std::move (parserToUse), documents.folder);
    withPicture.setUserImage (png.getData(), png.getDataSize());
    withPicture.initialise (nullptr, &processor, makeDefaultState (list));

    // The user directory decodes the PNG into an 8 by 8 image.
    EXPECT_EQ (withPicture.userDirectory->getImage().getWidth(), 8);
}

TEST_F (PresetManagerTest, ScanResultsReachTheListOnlyThroughTheMessageThread)
{
    // Enough files that the paced scan is still running when the last one changes on disk.
    for (int i = 0; i < 100; ++i)
        writePresetFile (presetFolder().getChildFile ("P" + juce::String (i).paddedLeft ('0', 3) + ".ilvps"), -1.0,
                         { "old" });
    start();
    // Rewritten after start with a new category, while the scan may still be working through the
    // earlier files.
    writePresetFile (presetFolder().getChildFile ("P099.ilvps"), -1.0, { "new" });

    // Scan results change the list only inside servePendingRequests. The loop keeps serving them
    // until P099's new category shows or ten seconds pass.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (find ("P099")->categories != Names { "new" } && juce::Time::getMillisecondCounter() < deadline)
    {
        manager->servePendingRequests();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_EQ (find ("P099")->categories, (Names { "new" }));
    // Files that didn't change keep what they had.
    EXPECT_EQ (find ("P000")->categories, (Names { "old" }));
}

TEST_F (PresetManagerTest, SavingAndDeletingWhileTheScanRuns)
{
    for (int i = 0; i < 60; ++i)
        writePresetFile (presetFolder().getChildFile ("S" + juce::String (i) + ".ilvps"), -1.0, { "old" });
    start();

    // Saves S0 to S19 and deletes S59 down to S40, one of each per round, while the scan of the 60
    // files may still be running.
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE (manager->savePreset ("S" + juce::String (i), { "saved" }));
        manager->servePendingRequests();
        ASSERT_TRUE (manager->deletePreset (find ("S" + juce::String (59 - i))));
        manager->servePendingRequests();
    }

    // Scan results must not undo later saves or bring deleted presets back. S39 was never touched,
    // and S40 was the last one deleted.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (find ("S" + juce::String (i))->categories, (Names { "saved" }));
    EXPECT_EQ (find ("S39")->categories, (Names { "old" }));
    EXPECT_EQ (find ("S40"), nullptr);

    // Destroying the manager stops the scan and waits for it.
    manager.reset();
}
