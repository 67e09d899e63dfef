/*
 * Integration tests for PresetBrowserActions. As the browser's delegate, it carries requests into
 * the PresetManager of a real IlvexProcessor and refreshes the browser from the result. The
 * fixture keeps preset and settings files in a temporary location and gives the browser the
 * manager's directories. It fills the list once through refreshPresetList. Each test checks the
 * manager's current preset and modified flag, the listed and selected rows, the save and delete
 * buttons, the notice dialog, and the favourites written to the settings file.
 */
#include "tests/gui/editor/browser/BrowserTestSupport.h"

#include "gui/editor/browser/PresetBrowserActions.h"
#include "tests/support/TemporaryLocations.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // An instrument whose preset and settings files live in a temporary folder, with a browser
    // wired to its preset library as the editor wires it.
    struct ActionsFixture : testing::Test
    {
        ActionsFixture()
        {
            // Setting the delegate routes the browser's requests, including star clicks, to the
            // actions. refreshPresetList then shows every preset before a test begins.
            browser.delegate = &actions;
            browser.setBounds (0, 0, 1400, 450);
            browser.setDirectories (manager.directories);
            actions.refreshPresetList();
        }

        // A sound of the user's own: the volume at an unusual value.
        void setVolume (float normalised)
        {
            auto* volume = processor.parameters.getParameter ("Volume");
            // The value is normalised to 0..1; changing it is what later marks the manager as
            // modified.
            volume->setValueNotifyingHost (normalised);
        }

        float volume() { return processor.parameters.getParameter ("Volume")->getValue(); }

        std::vector<Preset*> listed()
        {
            std::vector<Preset*> list;
            for (auto* item : browser.presetListModel.items)
                list.push_back (static_cast<Preset*> (item));
            return list;
        }

        Preset* selectedRow()
        {
            const int row = browser.presetList.getSelectedRow();
            // Maps the selected row back through the model's items; with no selection, row -1
            // gives nullptr.
            return row >= 0 ? static_cast<Preset*> (browser.presetListModel.items[(size_t) row]) : nullptr;
        }

        int countNamed (const juce::String& name)
        {
            const auto list = listed();
            return (int) std::count_if (list.begin(), list.end(), [&name] (Preset* p) { return p->name == name; });
        }

        Preset* userPresetNamed (const juce::String& name)
        {
            for (auto* p : manager.presets)
                if (p->kind == PresetKind::UserFile && p->name == name)
                    return p;
            return nullptr;
        }

        // What the header shows: the name the instrument reports for its sound.
        juce::String headerName() { return processor.currentPresetName(); }

        // Favourites are read back from the settings file on each call, so tests see what was
        // written to disk.
        juce::String storedFavourites() { return FavouritesStore (temporary.locations.settingsFile).load(); }

        // Members initialise in declaration order: the temporary locations exist before the
        // processor, the processor before the manager reference, and the browser before the
        // actions that take it.
        TemporaryLocations temporary;
        IlvexProcessor processor { temporary.locations };
        PresetManager& manager = *processor.getPresetManager();
        PresetBrowser browser { tenCategories(), true };
        PresetBrowserActions actions { manager, browser };
    };
}

// Saving under a factory preset's name selects and shows the user preset just written; the
// factory preset of that name is never loaded over the user's sound.
TEST_F (ActionsFixture, SaveAsUnderAFactoryNameKeepsTheUsersSound)
{
    // Mixed-case names; each must match exactly one factory preset once upper-cased, because
    // preset names are stored upper-case.
    const juce::String names[] = { "Welcome Keys", "velvet tines", "SOLID BASS", "Rubber Bass", "Warm Pad", "glass pad",
                                   "Square Lead", "Hollow Lead", "Harp Pluck", "koto pluck", "FM Grand", "Dark Pad" };
    int round = 0;
    for (const auto& name : names)
    {
        const auto upper = name.toUpperCase();
        ASSERT_EQ (countNamed (upper), 1) << name << " is a factory preset";
        // Each round uses a distinct volume (0.1, 0.15, up to 0.65 in round 11). Loading the
        // factory preset by mistake would therefore show up as a changed volume.
        const float sound = 0.1f + 0.05f * (float) round++;
        setVolume (sound);

        actions.savePresetAs (name, { "pads" });

        auto* current = manager.currentPreset;
        ASSERT_NE (current, nullptr) << name;
        EXPECT_EQ (current->kind, PresetKind::UserFile) << name;
        EXPECT_EQ (current, userPresetNamed (upper)) << name;
        EXPECT_EQ (current->categories, (std::vector<juce::String> { "pads" })) << name;
        EXPECT_NEAR (volume(), sound, 1e-4f) << name;
        EXPECT_FALSE (manager.isModified) << name;
        EXPECT_EQ (headerName(), upper) << name;
        EXPECT_EQ (selectedRow(), current) << name;
        // The list now shows the factory preset and the new user preset under the same name.
        EXPECT_EQ (countNamed (upper), 2) << name;
        EXPECT_TRUE (browser.saveButton.isEnabled()) << name;
        EXPECT_TRUE (browser.deleteButton.isEnabled()) << name;
        EXPECT_FALSE (browser.noticeDialog.isVisible()) << name;
        EXPECT_TRUE (storedFavourites().isEmpty()) << name;
    }
}

TEST_F (ActionsFixture, OverwritingSavesTheCurrentUserPresetUnderItsOwnName)
{
    setVolume (0.3f);
    actions.savePresetAs ("My Sound", { "keys" });
    auto* saved = manager.currentPreset;
    ASSERT_NE (saved, nullptr);
    const auto file = saved->file;
    const auto listedBefore = listed().size();
    saved->setFavourite (true);
    actions.favouritesChanged();
    // A favourite is stored as its directory and upper-cased name, here "USER/MY SOUND".
    ASSERT_TRUE (storedFavourites().contains ("USER/MY SOUND"));

    setVolume (0.6f);
    EXPECT_TRUE (manager.isModified);
    // Overwriting rewrites the same file with the new volume and keeps the saved categories.
    actions.saveCurrentPreset();

    auto* current = manager.currentPreset;
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->name, "MY SOUND");
    EXPECT_EQ (current->file, file);
    EXPECT_EQ (current->categories, (std::vector<juce::String> { "keys" }));
    EXPECT_EQ (listed().size(), listedBefore);
    EXPECT_EQ (selectedRow(), current);
    EXPECT_EQ (headerName(), "MY SOUND");
    EXPECT_FALSE (manager.isModified);
    EXPECT_NEAR (volume(), 0.6f, 1e-4f);
    // The rewritten preset is a new record; it is still a favourite.
    EXPECT_TRUE (current->isFavourite);
    EXPECT_TRUE (storedFavourites().contains ("USER/MY SOUND"));

    // The file holds the new sound: loading another preset and coming back brings it.
    actions.presetSelected (manager.presets.front());
    actions.presetSelected (userPresetNamed ("MY SOUND"));
    EXPECT_NEAR (volume(), 0.6f, 1e-4f);

    // Without a current user preset there is nothing to overwrite.
    actions.presetSelected (manager.presets.front());
    // Files in the user folder are counted before and after, to show that saving with a factory
    // preset current writes nothing.
    const auto files = file.getParentDirectory().findChildFiles (juce::File::findFiles, false).size();
    actions.saveCurrentPreset();
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), files);
    EXPECT_EQ (manager.currentPreset, manager.presets.front());
}

TEST_F (ActionsFixture, DeletingTheCurrentPresetClearsItEverywhere)
{
    actions.savePresetAs ("Doomed", {});
    actions.savePresetAs ("Kept", {});
    auto* doomed = userPresetNamed ("DOOMED");
    ASSERT_NE (doomed, nullptr);

    // Marked as a favourite through its star.
    actions.presetSelected (doomed);
    const int row = browser.presetListModel.indexOf (doomed);
    ASSERT_GE (row, 0);
    browser.setVisible (true);
    {
        GuiTest::SyntheticMouse mouse (browser);
        browser.presetList.scrollToEnsureRowIsOnscreen (row);
        const auto position = browser.presetList.getRowPosition (row, true);
        // Scrolling first keeps the row visible. The point at x 10 lies in the row's icon, and it
        // is converted from list to browser coordinates because the mouse acts on the browser.
        mouse.click (browser.getLocalPoint (&browser.presetList, juce::Point<int> (10, position.getCentreY())).toFloat());
    }
    ASSERT_TRUE (doomed->isFavourite);
    EXPECT_TRUE (storedFavourites().contains ("USER/DOOMED"));
    EXPECT_EQ (manager.currentPreset, doomed);
    ASSERT_TRUE (browser.deleteButton.isEnabled());

    // Cleared first, so the check after the delete proves the delete set it.
    manager.currentPresetChanged = false;
    actions.deleteCurrentPreset();

    EXPECT_EQ (manager.currentPreset, nullptr);
    EXPECT_EQ (userPresetNamed ("DOOMED"), nullptr);
    EXPECT_EQ (countNamed ("DOOMED"), 0);
    EXPECT_EQ (countNamed ("KEPT"), 1);
    EXPECT_EQ (browser.presetList.getNumSelectedRows(), 0);
    EXPECT_FALSE (browser.saveButton.isEnabled());
    EXPECT_FALSE (browser.deleteButton.isEnabled());
    // The header is told, and no longer names the deleted preset.
    EXPECT_TRUE (manager.currentPresetChanged);
    EXPECT_NE (headerName().toUpperCase(), "DOOMED");
    EXPECT_FALSE (storedFavourites().contains ("DOOMED"));
    EXPECT_FALSE (browser.noticeDialog.isVisible());

    // A second delete has nothing to act on.
    actions.deleteCurrentPreset();
    EXPECT_EQ (countNamed ("KEPT"), 1);
    EXPECT_FALSE (browser.noticeDialog.isVisible());
}

TEST_F (ActionsFixture, FailedSavesAndDeletesAreShown)
{
    // A name the library refuses, as a caller other than the dialog could pass it.
    actions.savePresetAs ("../escape", {});
    EXPECT_TRUE (browser.noticeDialog.isVisible());
    // The notice shows the class's own save-failure text.
    EXPECT_EQ (browser.noticeDialog.messageLabel.getText(), PresetBrowserActions::saveFailedMessage);
    browser.noticeDialog.setVisible (false);

    // A preset whose file went away meanwhile.
    actions.savePresetAs ("Vanishing", {});
    ASSERT_NE (manager.currentPreset, nullptr);
    // The file is removed behind the manager's back so the delete fails.
    ASSERT_TRUE (manager.currentPreset->file.deleteFile());
    actions.deleteCurrentPreset();
    EXPECT_TRUE (browser.noticeDialog.isVisible());
    EXPECT_EQ (browser.noticeDialog.messageLabel.getText(), PresetBrowserActions::deleteFailedMessage);
}

TEST_F (ActionsFixture, FiltersReachTheLibraryAndRefillTheList)
{
    const auto everything = listed().size();
    ASSERT_GT (everything, 10u);

    actions.categoryFilterChanged ({ "bass" });
    EXPECT_EQ (manager.categoryFilter, (std::vector<juce::String> { "bass" }));
    // The manager stores the filter, and the list shows exactly its filtered presets in the same
    // order.
    EXPECT_EQ (listed(), manager.getFilteredPresets());
    EXPECT_LT (listed().size(), everything);

    // The category filter is cleared so the search text alone decides what is listed.
    actions.categoryFilterChanged ({});
    actions.searchTextChanged ("pad");
    for (auto* p : listed())
        EXPECT_TRUE (p->name.containsIgnoreCase ("pad")) << p->name;

    actions.searchTextChanged ({});
    // The user folder starts empty in the temporary location; a preset saved while it is selected
    // appears there at once.
    actions.directorySelected (manager.userDirectory);
    EXPECT_TRUE (listed().empty());
    actions.savePresetAs ("Only Mine", {});
    EXPECT_EQ (listed(), std::vector<Preset*> { userPresetNamed ("ONLY MINE") });
}

TEST_F (ActionsFixture, UnmarkingAPresetInFavouritesTakesItOffTheListAtOnce)
{
    actions.savePresetAs ("Starred", {});
    auto* starred = manager.currentPreset;
    ASSERT_NE (starred, nullptr);
    starred->setFavourite (true);
    actions.favouritesChanged();

    // The Favourites directory is found by its pack type.
    const auto favourites = std::find_if (manager.directories.begin(), manager.directories.end(), [] (PresetDirectory* d)
                                          { return d->packInfo.type == PresetDirectoryType::Favourites; });
    ASSERT_NE (favourites, manager.directories.end());
    actions.directorySelected (*favourites);
    EXPECT_EQ (listed(), std::vector<Preset*> { starred });
    EXPECT_EQ (selectedRow(), starred);

    starred->setFavourite (false);
    // Unmarking refreshes the Favourites view right away and drops the entry from the stored
    // favourites.
    actions.favouritesChanged();
    EXPECT_TRUE (listed().empty());
    EXPECT_FALSE (storedFavourites().contains ("STARRED"));
}
