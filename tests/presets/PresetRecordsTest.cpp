/*
 * Checks the plain records behind the preset browser: the tags a preset gets from its favourite
 * flag, how presets leave their directory's list when destroyed, the names fixed directory types
 * take, when a directory's picture is decoded, the sort orders for presets and directories, and
 * the helpers that create the user folders. Each test builds its objects on the stack or in its
 * own temporary folder, so no test depends on another.
 */
#include "tests/presets/PresetTestSupport.h"

#include <algorithm>

using Names = std::vector<juce::String>;

TEST (Preset, FavouriteTagsStackAndClearTogether)
{
    PresetDirectory pack (PresetDirectoryType::Pack, "KEYS");
    Preset preset ("GRAND", &pack, { "KEYS" }, {});

    // Setting the flag twice appends the tag twice: the expected tags show no deduplication.
    preset.setFavourite (true);
    preset.setFavourite (true);
    EXPECT_TRUE (preset.isFavourite);
    // ALL goes before the tags given to the constructor, and FAVOURITES goes after them.
    EXPECT_EQ (preset.tags, (Names { "ALL", "KEYS", "FAVOURITES", "FAVOURITES" }));

    // A single clear removes every FAVOURITES entry, not just the last one.
    preset.setFavourite (false);
    EXPECT_FALSE (preset.isFavourite);
    EXPECT_EQ (preset.tags, (Names { "ALL", "KEYS" }));
}

TEST (Preset, RegistersInItsDirectoryAndLeavesEveryEntryWhenDestroyed)
{
    PresetDirectory user (PresetDirectoryType::User, {});
    const juce::File file ("/presets/Pad.ilvps");
    auto pad = createUserPreset (file, "PAD", &user, { "pads" });
    Preset other ("OTHER", &user, {}, {});

    EXPECT_EQ (pad->kind, PresetKind::UserFile);
    // The tags passed to createUserPreset are not kept: a user preset ends up with only ALL and
    // USER.
    EXPECT_EQ (pad->tags, (Names { "ALL", "USER" }));
    EXPECT_EQ (pad->file, file);
    // A preset read from a plain file carries -1 as its archive index.
    EXPECT_EQ (pad->archiveIndex, -1);
    EXPECT_EQ (other.kind, PresetKind::Default);

    // This adds a second entry for the same preset, so the check below proves that destruction
    // removes each entry pointing to it, not only the first.
    user.presets.push_back (pad.get());
    pad.reset();
    EXPECT_EQ (user.presets, std::vector<Preset*> { &other });
}

TEST (PresetDirectory, FixedTypesTakeTheirOwnNames)
{
    // Each case holds the type, the name given to the constructor and the name the directory must
    // end with. Only Pack keeps the given name, even an empty one.
    const std::vector<std::tuple<int, juce::String, juce::String>> cases {
        { PresetDirectoryType::All, "x", "ALL" },
        { PresetDirectoryType::User, "x", "USER" },
        { PresetDirectoryType::Favourites, "x", "FAVOURITES" },
        { PresetDirectoryType::Pack, "KEYS", "KEYS" },
        { PresetDirectoryType::Pack, "", "" },
    };

    for (const auto& [type, given, expected] : cases)
    {
        const PresetDirectory directory (type, given);
        EXPECT_EQ (directory.name, expected);
        EXPECT_EQ (directory.packInfo.type, type);
        EXPECT_EQ (directory.isDirectory, 1);
        // With no image source set, getImage returns a null image.
        EXPECT_EQ (directory.getImage().isNull(), true);
    }
}

TEST (PresetDirectory, ThePictureIsDecodedOnceOnFirstUse)
{
    PresetDirectory directory (PresetDirectoryType::Pack, "KEYS");
    int decodes = 0;
    directory.setImageSource ([&decodes]
    {
        ++decodes;
        return juce::Image (juce::Image::RGB, 4, 3, true);
    });
    // Setting the source must not run it.
    EXPECT_EQ (decodes, 0);

    EXPECT_EQ (directory.getImage().getWidth(), 4);
    EXPECT_EQ (directory.getImage().getHeight(), 3);
    // There are two getImage calls but only one decode, so the image is kept after the first call.
    EXPECT_EQ (decodes, 1);
}

TEST (PresetOrder, DefaultFirstThenByCodePoints)
{
    PresetDirectory all (PresetDirectoryType::All, {});
    Preset zed ("ZED", &all, {}, {}), def ("DEFAULT", &all, {}, {}), alpha ("ALPHA", &all, {}, {}),
        beta ("beta", &all, {}, {});
    // DEFAULT keeps the Default kind, and the test expects it first whatever its name.
    for (auto* p : { &zed, &alpha, &beta })
        p->kind = PresetKind::ArchiveEntry;

    std::vector<Preset*> list { &zed, &def, &alpha, &beta };
    std::sort (list.begin(), list.end(), comparePresets);
    // Code point order puts every upper-case letter before lower case, so "beta" (b = 98) sorts
    // after "ZED" (Z = 90).
    EXPECT_EQ (list, (std::vector<Preset*> { &def, &alpha, &zed, &beta }));
}

TEST (PresetOrder, DirectoriesByTypeThenMakerPacksThenName)
{
    PresetDirectory all (PresetDirectoryType::All, {}), user (PresetDirectoryType::User, {}),
        favourites (PresetDirectoryType::Favourites, {}), alpha (PresetDirectoryType::Pack, "ALPHA"),
        zulu (PresetDirectoryType::Pack, "ZULU"), makerB (PresetDirectoryType::Pack, "BRAVO"),
        makerY (PresetDirectoryType::Pack, "YANKEE");
    makerB.packInfo.isMakerPack = true;
    makerY.packInfo.isMakerPack = true;

    std::vector<PresetDirectory*> list { &zulu, &makerY, &favourites, &alpha, &user, &makerB, &all };
    std::sort (list.begin(), list.end(), comparePresetDirectories);
    // The expected order is All, User and Favourites first, then maker packs by name, then the
    // other packs by name.
    EXPECT_EQ (list, (std::vector<PresetDirectory*> { &all, &user, &favourites, &makerB, &makerY, &alpha, &zulu }));
}

TEST (UserFolders, CreateFolderIfMissingIsTrueOnlyForAFolder)
{
    TemporaryFolder temporary;
    const auto nested = temporary.folder.getChildFile ("a/b/c");
    const auto file = temporary.folder.getChildFile ("file");
    ASSERT_TRUE (file.create().wasOk());

    // Every missing level is created, and the call returns true again once the folder exists.
    EXPECT_TRUE (createFolderIfMissing (nested));
    EXPECT_TRUE (nested.isDirectory());
    EXPECT_TRUE (createFolderIfMissing (nested));
    // The call gives false for an existing file, for a path below a file and for the empty File.
    EXPECT_FALSE (createFolderIfMissing (file));
    EXPECT_FALSE (createFolderIfMissing (file.getChildFile ("below")));
    EXPECT_FALSE (createFolderIfMissing (juce::File()));
}

TEST (UserFolders, UserDataFolderIsMadeLevelByLevelBelowTheDocuments)
{
    TemporaryFolder temporary;
    // The expected chain is the documents folder, then KELTRO, then KELTRO Ilvex, then the
    // optional subfolder.
    const auto product = temporary.folder.getChildFile ("KELTRO").getChildFile ("KELTRO Ilvex");

    EXPECT_EQ (getUserDataFolder (temporary.folder, "Presets"), product.getChildFile ("Presets"));
    EXPECT_TRUE (product.getChildFile ("Presets").isDirectory());
    // An empty subfolder name returns the product folder itself.
    EXPECT_EQ (getUserDataFolder (temporary.folder, {}), product);
    // An empty documents folder gives an empty File.
    EXPECT_EQ (getUserDataFolder (juce::File(), "Presets"), juce::File());

    // A file where a level should be: no folder, and nothing created past it.
    TemporaryFolder blocked;
    ASSERT_TRUE (blocked.folder.getChildFile ("KELTRO").create().wasOk());
    EXPECT_EQ (getUserDataFolder (blocked.folder, "Presets"), juce::File());
}
