/*
 * Tests how PresetManager builds its directories and presets from a factory zip archive held in
 * memory. The helpers make preset, plist, text and JPEG bytes and zip them with
 * juce::ZipFile::Builder. FactoryArchiveTest builds one deliberately irregular archive in SetUp,
 * hands it to a PresetManager with a FakeProcessor and initialises it. The tests then inspect the
 * manager's lists or load presets into the fake processor's state. The last test builds a second
 * manager and gives it a FactoryCatalogue before initialise.
 */
#include "tests/presets/FactoryTestSupport.h"
#include "tests/presets/PresetTestSupport.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
    using Names = std::vector<juce::String>;

    // Default state with only Volume changed, so after a load the Volume value shows which preset
    // was read.
    juce::MemoryBlock presetBytes (const ParameterList& list, double volume, const Names& categories)
    {
        auto state = makeDefaultState (list);
        setStateValue (state, "Volume", volume);
        PresetParser parser;
        return PresetParser::toFileBytes (*parser.writePreset (state, &list, categories));
    }

    juce::MemoryBlock textBytes (const juce::String& text)
    {
        // Raw UTF-8 bytes without a terminating zero.
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::MemoryBlock packInfoBytes (const juce::String& packName, bool makerPack)
    {
        // The second key marks a maker pack when present.
        return textBytes ("<plist version=\"1.0\"><dict><key>PackName</key><string>" + packName + "</string>"
                          + (makerPack ? "<key>KeltroPack</key><true/>" : "") + "</dict></plist>");
    }

    juce::MemoryBlock jpegBytes()
    {
        // 16 by 12 pixels, the size the picture test later expects after decoding.
        juce::Image picture (juce::Image::RGB, 16, 12, true);
        picture.clear (picture.getBounds(), juce::Colours::orange);
        juce::MemoryOutputStream out;
        juce::JPEGImageFormat().writeImageToStream (picture, out);
        return out.getMemoryBlock();
    }

    struct Entry
    {
        juce::String name;
        juce::MemoryBlock bytes; // empty for folders
    };

    // Folder names ending in '/' are stored at compression level 0 and files at level 9. Entries
    // keep the given order, which fixes their indices.
    juce::MemoryBlock makeArchive (const std::vector<Entry>& entries)
    {
        juce::ZipFile::Builder builder;
        for (const auto& entry : entries)
            builder.addEntry (new juce::MemoryInputStream (entry.bytes, true), entry.name.endsWithChar ('/') ? 0 : 9,
                              entry.name, juce::Time());

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }
}

// An archive that breaks the shipped layout on purpose: files before the first pack folder,
// names that hold the extension without ending in it, a JPEG picture named .png, and a maker
// pack whose folder comes second.
class FactoryArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Entry indices count from 0 and include folders: Presets/ is 0, Loose is 1, Pack One/ is
        // 4 and Kept.ilvps is 5. The .bak file and the .txt note contain the extension without
        // ending in it.
        archive = makeArchive ({
            { "Presets/", {} },
            { "Presets/Loose.ilvps", presetBytes (list, -1.0, { "keys" }) },
            { "Presets/packInfo.plist", packInfoBytes ("Nobody's", true) },
            { "Presets/packImage.png", jpegBytes() },
            { "Presets/Pack One/", {} },
            { "Presets/Pack One/Kept.ilvps", presetBytes (list, -7.0, { "pads", "keys" }) },
            { "Presets/Pack One/Kept.ilvps.bak", presetBytes (list, -2.0, {}) },
            { "Presets/Pack One/notes about ilvps files.txt", textBytes ("notes") },
            { "Presets/Pack One/packImage.png", jpegBytes() },
            { "Presets/Pack One/packInfo.plist", packInfoBytes ("Pack One", false) },
            { "Presets/Pack Two/", {} },
            { "Presets/Pack Two/packInfo.plist", packInfoBytes ("Pack Two", true) },
            { "Presets/Pack Two/Other.ilvps", presetBytes (list, -3.0, { "bass" }) },
        });

        manager = std::make_unique<PresetManager> ("ilvps", archive.getData(), archive.getSize(), "", std::make_unique<PresetParser>(),
                                                   documents.folder);
        // Set before initialise, which receives the processor as well.
        processor.manager = manager.get();
        manager->initialise (nullptr, &processor, makeDefaultState (list));
    }

    Preset* find (const juce::String& name) const
    {
        for (auto* p : manager->presets)
            if (p->name == name)
                return p;
        // nullptr when no preset has that name, which the tests check with ASSERT_NE before using
        // the result.
        return nullptr;
    }

    PresetDirectory* findDirectory (const juce::String& name) const
    {
        for (auto* d : manager->directories)
            if (d->name == name)
                return d;
        return nullptr;
    }

    FactoryDocumentsFolder documents;
    PresetTestParameterList list;
    // Built from list, so list must be declared, and therefore constructed, before it.
    FakeProcessor processor { list };
    juce::MemoryBlock archive;
    std::unique_ptr<PresetManager> manager;
};

TEST_F (FactoryArchiveTest, FilesBeforeAnyPackFolderAndNamesNotEndingInTheExtensionAreSkipped)
{
    Names directories, presets;
    for (const auto* d : manager->directories)
        directories.push_back (d->name);
    for (const auto* p : manager->presets)
        presets.push_back (p->name);

    // The maker pack sorts first although its folder comes second.
    EXPECT_EQ (directories, (Names { "ALL", "USER", "FAVOURITES", "PACK TWO", "PACK ONE" }));
    // Loose.ilvps lies before any pack folder and is not listed, and neither are the .bak and .txt
    // entries.
    EXPECT_EQ (presets, (Names { "DEFAULT", "KEPT", "OTHER" }));
}

TEST_F (FactoryArchiveTest, PresetsJoinTheirPackWithTagsCategoriesAndEntryIndex)
{
    auto* kept = find ("KEPT");
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->kind, PresetKind::ArchiveEntry);
    EXPECT_EQ (kept->directory, findDirectory ("PACK ONE"));
    EXPECT_EQ (kept->tags, (Names { "ALL", "PACK ONE" }));
    EXPECT_EQ (kept->categories, (Names { "pads", "keys" }));
    // 5 is Kept.ilvps's position among all archive entries, folders included.
    EXPECT_EQ (kept->archiveIndex, 5);
    // An archive preset has no file on disk.
    EXPECT_EQ (kept->file, juce::File());
    EXPECT_EQ (kept->directory->presets, (std::vector<Preset*> { kept }));
}

TEST_F (FactoryArchiveTest, PackDescriptionAndPictureReachTheirOwnPack)
{
    auto* one = findDirectory ("PACK ONE");
    auto* two = findDirectory ("PACK TWO");
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);

    EXPECT_EQ (one->packInfo.type, PresetDirectoryType::Pack);
    EXPECT_EQ (one->packInfo.packName, "Pack One");
    EXPECT_FALSE (one->packInfo.isMakerPack);
    EXPECT_EQ (one->delegate, manager.get());
    EXPECT_TRUE (two->packInfo.isMakerPack);

    // JPEG data under a .png name decodes by its content.
    ASSERT_TRUE (one->getImage().isValid());
    EXPECT_EQ (one->getImage().getWidth(), 16);
    EXPECT_EQ (one->getImage().getHeight(), 12);
    // Pack Two has no picture of its own, and the root-level packImage.png is not attributed to
    // it.
    EXPECT_FALSE (two->getImage().isValid());
}

TEST_F (FactoryArchiveTest, LoadingReadsThePresetsOwnEntryEachTime)
{
    // Loading KEPT, then OTHER, then KEPT again gives -7, -3 and -7, so each load reads its own
    // entry.
    ASSERT_TRUE (manager->loadPreset (find ("KEPT")));
    EXPECT_EQ (stateValue (processor.state, "Volume"), -7.0);

    ASSERT_TRUE (manager->loadPreset (find ("OTHER")));
    EXPECT_EQ (stateValue (processor.state, "Volume"), -3.0);

    ASSERT_TRUE (manager->loadPreset (find ("KEPT")));
    EXPECT_EQ (stateValue (processor.state, "Volume"), -7.0);
}

// The manifest's categories stand for the entries it lists; an entry it does not list is read.
TEST_F (FactoryArchiveTest, CategoriesComeFromTheCatalogueWhereItListsThePreset)
{
    PresetManager listed ("ilvps", archive.getData(), archive.getSize(), "", std::make_unique<PresetParser>(), documents.folder);
    // Tab-separated lines: a comment, a pack line, two preset lines and a short malformed line
    // that must not stop the rest from applying.
    listed.useFactoryCatalogue (FactoryCatalogue ("# a comment\n"
                                                  "pack\tPACK ONE\t0\t1\tpng\n"
                                                  "preset\tPACK ONE\tKEPT\tsystem\tlead,mpe\n"
                                                  "preset\tPACK TWO\tKEPT\tsystem\tbass\n"
                                                  "preset\tbroken line\n"));
    // The catalogue is given before initialise, while the presets are being built.
    listed.initialise (nullptr, &processor, makeDefaultState (list));

    const auto categoriesOf = [&listed] (const juce::String& name)
    {
        for (const auto* p : listed.presets)
            if (p->name == name)
                return p->categories;
        // A name that never matches, so a missing preset fails the comparison instead of crashing.
        return Names { "missing" };
    };
    EXPECT_EQ (categoriesOf ("KEPT"), (Names { "lead", "mpe" }));
    // The PACK TWO line names KEPT, which that pack lacks, so OTHER is unlisted and its "bass"
    // comes from its own entry.
    EXPECT_EQ (categoriesOf ("OTHER"), (Names { "bass" }));
}
