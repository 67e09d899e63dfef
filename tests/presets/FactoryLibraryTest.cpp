/*
 * Checks the factory preset library compiled into the plug-in against the manifest the generator
 * wrote beside it. readManifest turns that tab-separated file into a Manifest, and the fixture
 * builds a PresetManager from the archive, manifest and user picture resources, then initialises
 * it into a FakeProcessor. Each test compares the manager's directories, presets, pictures and
 * loaded state with the manifest, or reads the archive itself through a ZipFile over the same
 * bytes. Members are built in declaration order, so the manifest, parameter list, default state
 * and zip all exist before SetUp runs.
 */
#include "tests/presets/FactoryTestSupport.h"
#include "tests/presets/PresetTestSupport.h"

#include "engine/parameters/FmParameterList.h"
#include "resources/IlvexResources.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <set>

namespace
{
    using Names = std::vector<juce::String>;

    // The only categories a factory preset may carry; the library as a whole must use all ten.
    const Names tenCategories { "arpeggiator", "bass", "drum", "experimental", "fxs",
                                "keys",        "lead", "mpe",  "pads",         "sequence" };

    // The generator's description of the library it built.
    struct Manifest
    {
        // One "pack" line: the maker flag is set only by the text "1", and jpeg only by "jpeg" in
        // the fifth field.
        struct Pack
        {
            juce::String name;
            bool maker = false;
            int presets = 0;
            bool jpeg = false;
        };

        // One "preset" line; hand is compared with "legacy", the one hand whose presets carry no
        // categories.
        struct Entry
        {
            juce::String pack, name, hand;
            Names categories;
        };

        // entries is the expected number of zip entries, and strayEntry the name of one entry that
        // must become neither a preset nor a directory.
        int entries = 0;
        juce::String defaultPreset, strayEntry;
        std::vector<Pack> packs;
        std::vector<Entry> presets;

        // Linear search on both pack and name; returns the first match, or nullptr when the pair
        // is absent.
        const Entry* find (const juce::String& pack, const juce::String& name) const
        {
            for (const auto& entry : presets)
                if (entry.pack == pack && entry.name == name)
                    return &entry;
            return nullptr;
        }
    };

    // The first tab-separated field picks the record kind, and lines of any other kind are
    // ignored; a file that cannot be read leaves every list empty, which SetUp's first assertion
    // reports.
    Manifest readManifest()
    {
        Manifest manifest;
        juce::StringArray lines;
        juce::File (ILVEX_FACTORY_MANIFEST).readLines (lines);

        for (const auto& line : lines)
        {
            // No quote characters are given, so a tab always splits; a missing field reads as an
            // empty string and therefore as 0 or false.
            const auto fields = juce::StringArray::fromTokens (line, "\t", "");
            if (fields[0] == "entries")
                manifest.entries = fields[1].getIntValue();
            else if (fields[0] == "default")
                manifest.defaultPreset = fields[1];
            else if (fields[0] == "stray")
                manifest.strayEntry = fields[1];
            else if (fields[0] == "pack")
                manifest.packs.push_back ({ fields[1], fields[2] == "1", fields[3].getIntValue(), fields[4] == "jpeg" });
            else if (fields[0] == "preset")
            {
                Names categories;
                // Empty tokens are dropped, so an empty category field gives an empty list rather
                // than one empty name.
                for (const auto& category : juce::StringArray::fromTokens (fields[4], ",", ""))
                    if (category.isNotEmpty())
                        categories.push_back (category);
                manifest.presets.push_back ({ fields[1], fields[2], fields[3], categories });
            }
        }
        return manifest;
    }

    // Gives an empty string when the entry cannot be opened, which parseEntry then turns into an
    // invalid tree.
    juce::String entryText (juce::ZipFile& archive, int index)
    {
        const std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (index));
        return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
    }

    bool contains (const Names& names, const juce::String& name)
    {
        return std::find (names.begin(), names.end(), name) != names.end();
    }
}

// The library compiled into the plug-in, read by the preset manager as the processor does.
class FactoryLibraryTest : public ::testing::Test
{
protected:
    // The user preset file has to exist before initialise runs, because that scan is what lists
    // it; the test expecting one UserFile preset depends on this order.
    void SetUp() override
    {
        ASSERT_FALSE (manifest.packs.empty()) << "no manifest at " << ILVEX_FACTORY_MANIFEST;

        // A minimal plist setting only Volume, kept in the folder the manager searches below the
        // documents folder.
        const auto userFile = documents.folder.getChildFile ("KELTRO/KELTRO Ilvex/Presets/Mine.ilvps");
        ASSERT_TRUE (userFile.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (userFile.replaceWithText ("<plist><dict><key>Volume</key><real>-4</real></dict></plist>"));

        manager = std::make_unique<PresetManager> (IlvexResources::presetExtension, IlvexResources::factoryArchiveData(),
                                                   IlvexResources::factoryArchiveSize(), IlvexResources::defaultPresetName,
                                                   std::make_unique<PresetParser>(), documents.folder);
        manager->setUserImage (IlvexResources::userPictureData(), IlvexResources::userPictureSize());
        // The picture and catalogue are set before initialise so the pack directories it creates
        // get their descriptions and images.
        manager->useFactoryCatalogue (FactoryCatalogue (juce::String::fromUTF8 (IlvexResources::factoryManifestData(),
                                                                                (int) IlvexResources::factoryManifestSize())));
        // The processor needs its manager before initialise, which loads the default preset into
        // it.
        processor.manager = manager.get();
        manager->initialise (nullptr, &processor, defaultState);
    }

    // Keeps the manager's order and skips the default and user presets.
    std::vector<const Preset*> archivePresets() const
    {
        std::vector<const Preset*> found;
        for (const auto* p : manager->presets)
            if (p->kind == PresetKind::ArchiveEntry)
                found.push_back (p);
        return found;
    }

    // Parses an entry the way the manager would, against the same default state; an entry that is
    // not a readable document yields an invalid tree.
    juce::ValueTree parseEntry (juce::ZipFile& archive, int index)
    {
        const auto document = PresetParser::createDocument (entryText (archive, index));
        return document != nullptr ? parser.parsePreset (defaultState, document.get(), &list) : juce::ValueTree();
    }

    const Manifest manifest = readManifest();
    FactoryDocumentsFolder documents;
    FmParameterList list;
    FakeProcessor processor { list };
    juce::ValueTree defaultState = makeDefaultState (list);
    PresetParser parser;
    // Reads the compiled archive bytes in place, without a copy.
    juce::MemoryInputStream archiveStream { IlvexResources::factoryArchiveData(), IlvexResources::factoryArchiveSize(), false };
    juce::ZipFile zip { archiveStream };
    std::unique_ptr<PresetManager> manager;
};

// Example with three maker packs among ten: ALL, USER, FAVOURITES, the three maker names sorted,
// then the seven others sorted, thirteen names in all.
TEST_F (FactoryLibraryTest, InitialiseListsTheViewsTheMakerPacksThenTheOtherPacks)
{
    Names makers, others;
    for (const auto& pack : manifest.packs)
        (pack.maker ? makers : others).push_back (pack.name);
    std::sort (makers.begin(), makers.end());
    std::sort (others.begin(), others.end());

    Names expected { "ALL", "USER", "FAVOURITES" };
    expected.insert (expected.end(), makers.begin(), makers.end());
    expected.insert (expected.end(), others.begin(), others.end());

    Names directories;
    for (const auto* d : manager->directories)
        directories.push_back (d->name);
    EXPECT_EQ (directories, expected);
    EXPECT_EQ (manifest.packs.size(), 10u);
    EXPECT_EQ (makers.size(), 3u);

    // Each manifest pack must have a Pack directory whose maker flag, preset count and texts agree
    // with the manifest.
    for (const auto& pack : manifest.packs)
    {
        const auto found = std::find_if (manager->directories.begin(), manager->directories.end(),
                                         [&pack] (const PresetDirectory* d) { return d->name == pack.name; });
        ASSERT_NE (found, manager->directories.end()) << pack.name;
        EXPECT_EQ ((*found)->packInfo.type, PresetDirectoryType::Pack) << pack.name;
        EXPECT_EQ ((*found)->packInfo.isMakerPack, pack.maker) << pack.name;
        EXPECT_TRUE ((*found)->packInfo.packName.isNotEmpty()) << pack.name;
        EXPECT_TRUE ((*found)->packInfo.packDescription.isNotEmpty()) << pack.name;
        // No pack has a page of its own yet, so none offers one.
        EXPECT_TRUE ((*found)->packInfo.webUrl.isEmpty()) << pack.name;
        EXPECT_EQ ((int) (*found)->presets.size(), pack.presets) << pack.name;
        // The lower bound of 30 matches the smallest pack the builder accepts in
        // FactorySourcesTest.
        EXPECT_GE (pack.presets, 30);
        EXPECT_LE (pack.presets, 113);
    }
}

TEST_F (FactoryLibraryTest, InitialiseListsDefaultEveryArchivePresetAndTheUserPresets)
{
    ASSERT_FALSE (manager->presets.empty());
    EXPECT_EQ (manager->presets.front()->name, "DEFAULT");
    EXPECT_EQ (manager->presets.front()->kind, PresetKind::Default);

    // Pairs of directory and preset name, since the same preset name can occur in two packs.
    std::set<std::pair<juce::String, juce::String>> listed, expected;
    for (const auto* p : archivePresets())
        listed.insert ({ p->directory->name, p->name });
    for (const auto& entry : manifest.presets)
        expected.insert ({ entry.pack, entry.name });
    EXPECT_EQ (listed, expected);
    // The set comparison cannot see a preset listed twice; comparing the counts can.
    EXPECT_EQ (archivePresets().size(), manifest.presets.size());
    EXPECT_GE (manifest.presets.size(), 400u);

    const auto users = std::count_if (manager->presets.begin(), manager->presets.end(),
                                      [] (const Preset* p) { return p->kind == PresetKind::UserFile; });
    EXPECT_EQ (users, 1);
    // One DEFAULT, every archive preset, and the single user file written in SetUp.
    EXPECT_EQ (manager->presets.size(), 1 + manifest.presets.size() + 1);
}

TEST_F (FactoryLibraryTest, TheDefaultPresetIsLoadedFromItsEntry)
{
    EXPECT_EQ (manifest.defaultPreset, IlvexResources::defaultPresetName);
    ASSERT_NE (manager->currentPreset, nullptr);
    EXPECT_EQ (manager->currentPreset->name, IlvexResources::defaultPresetName);
    EXPECT_EQ (manager->currentPreset->kind, PresetKind::ArchiveEntry);
    EXPECT_EQ (processor.loads, 1);
    EXPECT_FALSE (manager->isModified);

    // The expected state is the default entry parsed independently, so a load that left the
    // default state would fail the second check below.
    const auto expected = parseEntry (zip, manager->currentPreset->archiveIndex);
    ASSERT_TRUE (expected.isValid());
    EXPECT_TRUE (processor.state.isEquivalentTo (expected));
    EXPECT_FALSE (processor.state.isEquivalentTo (defaultState));
}

// For every archive preset: its entry path, directory, tags, categories and parsed state must all
// agree.
TEST_F (FactoryLibraryTest, EveryFactoryPresetParsesBelongsToItsPackAndHasValidCategories)
{
    for (const auto* p : archivePresets())
    {
        SCOPED_TRACE (p->name.toStdString());

        ASSERT_GE (p->archiveIndex, 0);
        const auto entryName = zip.getEntry (p->archiveIndex)->filename;
        EXPECT_TRUE (entryName.endsWith (".ilvps")) << entryName;
        // Example: "Presets/Deep Bass/Sub.ilvps" cuts to "Presets/Deep Bass", then to "Deep Bass",
        // and must equal the directory name "DEEP BASS".
        EXPECT_EQ (entryName.upToLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("/", false, false).toUpperCase(),
                   p->directory->name);

        EXPECT_EQ (p->directory->packInfo.type, PresetDirectoryType::Pack);
        EXPECT_EQ (p->tags, (Names { "ALL", p->directory->name }));
        EXPECT_TRUE (std::find (p->directory->presets.begin(), p->directory->presets.end(), p) != p->directory->presets.end());

        const auto* entry = manifest.find (p->directory->name, p->name);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (p->categories, entry->categories);
        // Legacy-hand presets, and only they, have no categories.
        EXPECT_EQ (p->categories.empty(), entry->hand == "legacy");
        for (const auto& category : p->categories)
            EXPECT_TRUE (contains (tenCategories, category)) << category;

        // The list takes the categories from the manifest: they must be the file's own.
        const auto document = PresetParser::createDocument (entryText (zip, p->archiveIndex));
        EXPECT_EQ (PresetParser::readCategories (document.get()), p->categories);

        const auto state = parseEntry (zip, p->archiveIndex);
        ASSERT_TRUE (state.isValid()) << "the reader refuses " << entryName;
        EXPECT_FALSE (state.isEquivalentTo (defaultState));
    }
}

// Together the presets use every part of the instrument.
TEST_F (FactoryLibraryTest, TheLibraryShowsWhatTheInstrumentCanDo)
{
    // Every archive preset is parsed once up front so each feature below can be searched across
    // all of them.
    std::vector<juce::ValueTree> states;
    std::set<juce::String> categories;
    for (const auto* p : archivePresets())
    {
        states.push_back (parseEntry (zip, p->archiveIndex));
        categories.insert (p->categories.begin(), p->categories.end());
    }
    EXPECT_EQ (categories, std::set<juce::String> (tenCategories.begin(), tenCategories.end()));

    using State = const juce::ValueTree&;
    const auto v = [] (State s, const char* id) { return stateValue (s, id); };
    // A source counts as routed when slot 1 or slot 2 has both a non-zero destination and a
    // non-zero amount; for "Lfo1" that means Lfo1Destination1 with Lfo1Amount1, or
    // Lfo1Destination2 with Lfo1Amount2.
    const auto routed = [v] (State s, const juce::String& source)
    {
        for (const auto* n : { "1", "2" })
            if (v (s, (source + "Destination" + n).toRawUTF8()) != 0 && v (s, (source + "Amount" + n).toRawUTF8()) != 0)
                return true;
        return false;
    };

    // Where a section has an on switch, its predicate requires it, so a value left in a section
    // that is off does not count as using it.
    std::vector<std::pair<juce::String, std::function<bool (State)>>> features {
        { "feedback", [v] (State s) { return v (s, "Feedback") > 0; } },
        { "fixed-frequency operator", [v] (State s) { return v (s, "Operator1Mode") + v (s, "Operator2Mode") + v (s, "Operator3Mode") + v (s, "Operator4Mode") > 0; } },
        { "filter with its envelope", [v] (State s) { return v (s, "FilterState") == 1 && v (s, "FilterEnvelope") != 0; } },
        { "double filter", [v] (State s) { return v (s, "FilterState") == 1 && v (s, "DoubleFilter") == 1; } },
        { "drive", [v] (State s) { return v (s, "WaveshaperState") == 1 && v (s, "Drive") > 0; } },
        { "LFO 1", [routed] (State s) { return routed (s, "Lfo1"); } },
        { "LFO 2", [routed] (State s) { return routed (s, "Lfo2"); } },
        { "assignable envelope", [routed] (State s) { return routed (s, "Envelope"); } },
        { "motion sequencer", [v, routed] (State s) { return v (s, "MotionSeqState") == 1 && routed (s, "MotionSeq"); } },
        { "pressure", [routed] (State s) { return routed (s, "Pressure"); } },
        { "slide", [routed] (State s) { return routed (s, "Slide"); } },
        { "glide", [v] (State s) { return v (s, "PolyMode") == 0 && v (s, "Glide") > 0; } },
        { "chorus", [v] (State s) { return v (s, "ChorusState") == 1; } },
        { "tremolo", [v] (State s) { return v (s, "TremoloState") == 1; } },
        { "delay", [v] (State s) { return v (s, "DelayState") == 1; } },
        { "reverb", [v] (State s) { return v (s, "ReverbState") == 1; } },
    };
    // Adds 11 algorithms, 9 waveshaper algorithms and 5 arpeggiator modes to the 16 features
    // above, 41 checks in all.
    for (int a = 0; a <= 10; ++a)
        features.push_back ({ "algorithm " + juce::String (a), [v, a] (State s) { return v (s, "Algorithm") == a; } });
    for (int w = 0; w <= 8; ++w)
        features.push_back ({ "waveshaper " + juce::String (w), [v, w] (State s)
                              { return v (s, "WaveshaperState") == 1 && v (s, "WaveshaperAlgorithm") == w; } });
    for (int m = 0; m <= 4; ++m)
        features.push_back ({ "arpeggiator mode " + juce::String (m), [v, m] (State s)
                              { return v (s, "ArpeggiatorState") == 1 && v (s, "ArpeggiatorPlayMode") == m; } });

    for (const auto& [feature, isUsed] : features)
        EXPECT_TRUE (std::any_of (states.begin(), states.end(), isUsed)) << "no preset uses the " << feature;
}

// A pack picture is stored under the name PACKIMAGE.PNG whatever its bytes are; it must be JPEG
// data exactly when the manifest says so, and decode to 480 by 480 either way.
TEST_F (FactoryLibraryTest, PackPicturesDecodeWhateverTheirFormat)
{
    int jpegPictures = 0;
    for (const auto& pack : manifest.packs)
    {
        SCOPED_TRACE (pack.name.toStdString());
        const auto found = std::find_if (manager->directories.begin(), manager->directories.end(),
                                         [&pack] (const PresetDirectory* d) { return d->name == pack.name; });
        ASSERT_NE (found, manager->directories.end());
        EXPECT_EQ ((*found)->getImage().getWidth(), 480);
        EXPECT_EQ ((*found)->getImage().getHeight(), 480);

        // The last entry whose upper-cased name matches wins; the pack name needs no upper-casing
        // because directory names are already upper case.
        int index = -1;
        for (int i = 0; i < zip.getNumEntries(); ++i)
            if (zip.getEntry (i)->filename.toUpperCase() == "PRESETS/" + pack.name + "/PACKIMAGE.PNG")
                index = i;
        ASSERT_GE (index, 0);
        const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
        EXPECT_EQ (juce::JPEGImageFormat().canUnderstand (*stream), pack.jpeg);
        jpegPictures += pack.jpeg ? 1 : 0;
    }
    // At least one pack must use JPEG, so that format's decoding is actually exercised.
    EXPECT_GE (jpegPictures, 1);

    // The user directory's picture comes from setUserImage in SetUp.
    EXPECT_EQ (manager->userDirectory->getImage().getWidth(), 480);
    EXPECT_EQ (manager->userDirectory->getImage().getHeight(), 480);
}

// The stray entry exists in the archive, yet the directory count stays at three views plus one per
// pack, and no preset points at its index.
TEST_F (FactoryLibraryTest, TheStrayFileYieldsNeitherAPresetNorADirectory)
{
    const int strayIndex = zip.getIndexOfFileName (manifest.strayEntry);
    ASSERT_GE (strayIndex, 0);
    EXPECT_EQ (zip.getNumEntries(), manifest.entries);
    EXPECT_EQ (zip.getEntry (0)->filename, "Presets/");

    EXPECT_EQ (manager->directories.size(), 3 + manifest.packs.size());
    for (const auto* p : manager->presets)
        EXPECT_NE (p->archiveIndex, strayIndex) << p->name;
}
