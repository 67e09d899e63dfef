/*
 * Tests the plugin header on its own: the layout of its buttons at fixed scales, the preset
 * arrows, the browser toggle, the save, delete and undo paths, the help and update buttons, and
 * what it draws. Most tests use HeaderFixture. It builds a processor on temporary folders and puts
 * the header and its hidden browser inside a bare component. It also wires the header to a
 * recording delegate, which passes preset requests on to PresetBrowserActions over the real
 * PresetManager. Clicks go through a synthetic mouse in the outer component's coordinates, and
 * delegate.takeCalls() shows which requests reached the delegate since the last check.
 */
#include "tests/gui/editor/browser/BrowserTestSupport.h"

#include "gui/editor/browser/PresetBrowserActions.h"
#include "gui/editor/header/PluginHeader.h"
#include "gui/toolkit/UIScale.h"
#include "tests/support/TemporaryLocations.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Records every call of the header, in order, and hands the preset actions to the
    // browser's actions on the library, as the editor does.
    struct RecordingHeaderDelegate : PluginHeaderDelegate
    {
        // actions may stay null; then each call is only recorded.
        explicit RecordingHeaderDelegate (PresetBrowserActions* actionsToUse = nullptr) : actions (actionsToUse) {}

        void directorySelected (PresetDirectory* d) override
        {
            calls.push_back ("directory " + (d != nullptr ? d->name : "null"));
            if (actions != nullptr)
                actions->directorySelected (d);
        }
        void presetSelected (Preset* p) override
        {
            calls.push_back ("preset " + (p != nullptr ? p->name : "null"));
            if (actions != nullptr)
                actions->presetSelected (p);
        }
        void savePreset (Preset* p) override
        {
            // Expects a non-null preset. Saving goes through savePresetAs with the preset's own
            // name and categories, so it is an ordinary save-as under the same name.
            calls.push_back ("save " + p->name);
            if (actions != nullptr)
                actions->savePresetAs (p->name, p->categories);
        }
        void savePresetAs (juce::String name, std::vector<juce::String> categories) override
        {
            calls.push_back ("save as " + name + " [" + RecordingBrowserDelegate::joined (categories) + "]");
            if (actions != nullptr)
                actions->savePresetAs (name, categories);
        }
        void deletePreset (Preset* p) override
        {
            calls.push_back ("delete " + p->name);
            // The preset passed is used only for the record; the actions delete whichever preset
            // is current.
            if (actions != nullptr)
                actions->deleteCurrentPreset();
        }
        void categoryFilterChanged (std::vector<juce::String> categories) override
        {
            calls.push_back ("categories [" + RecordingBrowserDelegate::joined (categories) + "]");
            if (actions != nullptr)
                actions->categoryFilterChanged (categories);
        }
        void searchTextChanged (juce::String text) override
        {
            calls.push_back ("search " + text);
            if (actions != nullptr)
                actions->searchTextChanged (text);
        }
        // These five are only recorded; nothing is forwarded to the actions.
        void favouritesChanged() override { calls.push_back ("favourites"); }
        void randomiseParameters() override { calls.push_back ("randomise"); }
        void undo() override { calls.push_back ("undo"); }
        void redo() override { calls.push_back ("redo"); }
        void presetBrowserClosed() override { calls.push_back ("browser closed"); }

        // Joins the calls since the last take with "; " and clears them, so each check sees only
        // what the steps since the previous check caused; with no calls it returns an empty
        // string.
        juce::String takeCalls()
        {
            juce::StringArray all;
            for (auto& c : calls)
                all.add (c);
            calls.clear();
            return all.joinIntoString ("; ");
        }

        PresetBrowserActions* actions;
        std::vector<juce::String> calls;
    };

    struct RecordingOpener : WebPageOpener
    {
        // Records the full URL text instead of opening anything, so tests can check what would
        // have opened.
        void open (const juce::URL& address) override { opened.add (address.toString (true)); }
        juce::StringArray opened;
    };

    // The UI scale an editor 1400 x 590 at design size writes, shown at `width`.
    struct InstrumentScale
    {
        // Sets the globals as for an editor 590 tall at design size, with unit = 590 / 360 ≈
        // 1.639, and scales only currentHeight by width / 1400: for width 700, currentHeight is
        // 295.
        explicit InstrumentScale (int width)
        {
            const float unit = 590.0f / 360.0f;
            UIScale::initialHeight = 590.0f;
            UIScale::currentHeight = 590.0f * (float) width / 1400.0f;
            UIScale::lineUnit = 1.5f * unit;
            UIScale::fontUnit = 20.0f * unit;
            UIScale::marginUnit = 2.2f * unit;
            UIScale::headerHeight = 35.0f * unit;
            UIScale::pageSelectorHeight = 25.0f * unit;
            UIScale::keyboardHeight = 50.0f * unit;
            // Share of the height left after header, page selector and keyboard: (590 − 110 ×
            // 1.639) / 590 ≈ 0.694.
            UIScale::contentFraction = (590.0f - (35.0f + 25.0f + 50.0f) * unit) / 590.0f;
        }
        // Puts back the values captured before the constructor body overwrote them; saved is a
        // member initialiser, so it runs before the body.
        ~InstrumentScale() { saved.apply(); }

        // Header height in pixels at the current size, truncated: 35 × 1.639 ≈ 57.4 gives 57 at
        // width 1400 and 28 at width 700.
        int headerHeight() const { return (int) (UIScale::headerHeight * UIScale::currentHeight / UIScale::initialHeight); }

        UIScale::Values saved = UIScale::Values::capture();
    };

    // The header and its browser inside a stand-in for the editor, on an instrument whose files
    // live in a temporary folder.
    struct HeaderFixture : testing::Test
    {
        // The header is bounded first so the browser can be placed right under it, and the
        // manager, delegate and opener are set before the list is given and refresh runs.
        HeaderFixture()
        {
            editor.setSize (1400, 590);
            editor.addAndMakeVisible (header);
            // Added as a hidden child, so the browser starts invisible; the toggle tests rely on
            // that.
            editor.addChildComponent (*header.presetBrowser);
            header.setBounds (0, 0, 1400, scale.headerHeight());
            header.presetBrowser->setBounds (0, header.getBottom(), 1400, 450);
            header.presetManager = &manager;
            header.delegate = &delegate;
            header.webPageOpener = &opener;
            header.presetBrowser->setDirectories (manager.directories);
            header.setPresetList (manager.getFilteredPresets());
            header.refresh();
        }

        // Bounds are in the parent's coordinates; converting them to the outer component's space
        // lets the mouse hit buttons nested inside the preset bar too.
        juce::Point<float> centreOf (juce::Component& c)
        {
            return editor.getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat();
        }

        void click (juce::Component& c) { mouse.click (centreOf (c)); }

        juce::String shownName() { return header.presetNameButton.getButtonText(); }

        // Each preset the arrow loads, in order.
        juce::StringArray step (juce::Button& arrow, int times)
        {
            juce::StringArray names;
            for (int i = 0; i < times; ++i)
            {
                click (arrow);
                // Reads the manager's current preset after each click, or "none" when there is
                // none.
                names.add (manager.currentPreset != nullptr ? manager.currentPreset->name : "none");
            }
            return names;
        }

        // Members are built in declaration order: the scale must be set before the header lays
        // out, the processor needs the temporary folders, actions need the header's browser, and
        // the delegate needs actions. Destruction runs in reverse, so the scale is restored last.
        InstrumentScale scale { 1400 };
        TemporaryLocations temporary;
        IlvexProcessor processor { temporary.locations };
        PresetManager& manager = *processor.getPresetManager();
        juce::Component editor;
        PluginHeader header { tenCategories(), true, processor.productIdentifier };
        PresetBrowserActions actions { manager, *header.presetBrowser };
        RecordingHeaderDelegate delegate { &actions };
        RecordingOpener opener;
        GuiTest::SyntheticMouse mouse { editor };
    };

    // Names of count presets starting at index from, wrapping both ways: with 5 presets, from = −1
    // gives (−1 + 5) % 5 = 4, the last. An index below −size would stay negative.
    juce::StringArray names (const std::vector<Preset*>& presets, int from, int count)
    {
        juce::StringArray list;
        for (int i = from; i < from + count; ++i)
            list.add (presets[(size_t) ((i + (int) presets.size()) % (int) presets.size())]->name);
        return list;
    }
}

// Sets every unit to 1 except the fifth, which is 2.5, and checks each bound. The header is 57
// tall and the 47-tall buttons sit at y 5, leaving 5 above and below. The 349-wide preset bar is
// centred: (1400 − 349) / 2 = 525.5, truncated to 525. The arrow and name bounds lie inside the
// preset bar, so next at 321 ends on its right edge, 321 + 28 = 349.
TEST (PluginHeaderLayout, WorkedExampleAt2Point5Margin)
{
    const auto saved = UIScale::Values::capture();
    UIScale::Values { 1.0f, 1.0f, 1.0f, 1.0f, 2.5f, 1.0f, 1.0f, 1.0f, 1.0f }.apply();

    PluginHeader header ({}, false, "test");
    header.setBounds (0, 0, 1400, 57);
    // Restored straight after setBounds: the layout is already fixed, and later tests must see the
    // values as they were.
    saved.apply();

    using R = juce::Rectangle<int>;
    EXPECT_EQ (header.helpButton.getBounds(), R (1300, 16, 23, 23));
    EXPECT_EQ (header.logoButton.getBounds(), R (1347, 5, 47, 47));
    EXPECT_EQ (header.presetBar.getBounds(), R (525, 5, 349, 47));
    EXPECT_EQ (header.previousButton.getBounds(), R (0, 14, 28, 28));
    EXPECT_EQ (header.nextButton.getBounds(), R (321, 14, 28, 28));
    EXPECT_EQ (header.presetNameButton.getBounds(), R (30, 0, 287, 47));
    EXPECT_EQ (header.appNameButton.getBounds(), R (58, 5, 463, 47));
    EXPECT_EQ (header.updateButton.getBounds(), R (58, 5, 463, 47));
    EXPECT_EQ (header.randomiseButton.getBounds(), R (902, 5, 47, 47));
    EXPECT_EQ (header.undoButton.getBounds(), R (977, 5, 47, 47));
    EXPECT_EQ (header.redoButton.getBounds(), R (1024, 5, 47, 47));
}

// At the largest and the smallest width the instrument opens with, every button lies inside
// the header and none covers another (the update notice covers the product name by design).
TEST (PluginHeaderLayout, ButtonsInsideAndApartAtFullAndHalfWidth)
{
    // At 1400 the header is 57 tall, at 700 it is 28.
    for (int width : { 1400, 700 })
    {
        InstrumentScale scale (width);
        PluginHeader header ({}, false, "test");
        header.setBounds (0, 0, width, scale.headerHeight());

        std::vector<std::pair<const char*, juce::Rectangle<int>>> placed;
        for (auto* c : std::initializer_list<juce::Component*> { &header.appNameButton, &header.presetBar, &header.randomiseButton,
                                                                 &header.undoButton, &header.redoButton, &header.helpButton,
                                                                 &header.logoButton })
            placed.emplace_back (c == &header.presetBar ? "preset bar" : c->getName().toRawUTF8(), c->getBounds());
        // Labels for the failure messages; these entries get fixed labels in place of their
        // component names.
        placed[0].first = "app name";
        placed[2].first = "randomise";
        placed[3].first = "undo";
        placed[4].first = "redo";

        for (auto& [name, bounds] : placed)
        {
            EXPECT_FALSE (bounds.isEmpty()) << width << " " << name;
            EXPECT_TRUE (header.getLocalBounds().contains (bounds)) << width << " " << name << " " << bounds.toString();
        }
        // Each pair of the seven is checked once, 21 pairs in all.
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE (placed[i].second.intersects (placed[j].second))
                    << width << " " << placed[i].first << " and " << placed[j].first;

        // The arrows and the name button have bounds in the preset bar's coordinates, so they are
        // checked against the bar's local bounds.
        for (auto* c : std::initializer_list<juce::Component*> { &header.previousButton, &header.presetNameButton, &header.nextButton })
            EXPECT_TRUE (header.presetBar.getLocalBounds().contains (c->getBounds())) << width << " " << c->getBounds().toString();
        EXPECT_FALSE (header.previousButton.getBounds().intersects (header.presetNameButton.getBounds())) << width;
        EXPECT_FALSE (header.nextButton.getBounds().intersects (header.presetNameButton.getBounds())) << width;
    }
}

TEST_F (HeaderFixture, ArrowsStepThroughTheListAndWrap)
{
    const auto all = manager.getFilteredPresets();
    ASSERT_GT (all.size(), 3u);

    // Nothing selected yet: right goes to the first row, left to the last.
    manager.selectedPreset = nullptr;
    EXPECT_EQ (step (header.nextButton, 1), names (all, 0, 1));
    // Reset again, since the first click made a preset selected.
    manager.selectedPreset = nullptr;
    EXPECT_EQ (step (header.previousButton, 1), names (all, -1, 1));

    // From the last row right wraps to the first, and back again.
    EXPECT_EQ (step (header.nextButton, 3), names (all, 0, 3));
    // From the third row, left goes to the second, then the first, then wraps to the last.
    EXPECT_EQ (step (header.previousButton, 3), (juce::StringArray { all[1]->name, all[0]->name, all.back()->name }));
    // The record starts with a preset selection, so the arrows reach the delegate as
    // presetSelected.
    EXPECT_TRUE (delegate.takeCalls().startsWith ("preset "));
}

TEST_F (HeaderFixture, ArrowsStayInsideTheFilteredList)
{
    header.presetBrowser->setVisible (true);
    // The second category button is expected to be bass; clicking it in the visible browser sets
    // the manager's filter.
    auto& bass = *header.presetBrowser->categoriesSelector.buttons[1];
    ASSERT_EQ (bass.getButtonText().toLowerCase(), "bass");
    click (bass);
    const auto basses = manager.getFilteredPresets();
    ASSERT_EQ (manager.categoryFilter, (std::vector<juce::String> { "bass" }));
    ASSERT_GE (basses.size(), 2u);
    // The arrows step over the list the header was given, so it gets the filtered one.
    header.setPresetList (basses);

    // Starting on the last bass, n clicks wrap to the first and visit each bass once, ending on
    // the last again.
    manager.selectedPreset = basses.back();
    const int n = (int) basses.size();
    EXPECT_EQ (step (header.nextButton, n), names (basses, 0, n));
    // Checks that the filtered list held only presets carrying the bass category.
    for (auto* p : basses)
        EXPECT_NE (std::find (p->categories.begin(), p->categories.end(), "bass"), p->categories.end()) << p->name;
}

TEST_F (HeaderFixture, AnEmptyListSelectsNothing)
{
    // Calls the actions directly, bypassing the delegate, so the list goes empty with no recorded
    // call.
    actions.searchTextChanged ("no preset is called this");
    header.setPresetList (manager.getFilteredPresets());
    auto* before = manager.currentPreset;
    step (header.nextButton, 1);
    step (header.previousButton, 1);
    // With an empty list neither arrow changes the current preset or calls the delegate.
    EXPECT_EQ (manager.currentPreset, before);
    EXPECT_EQ (delegate.takeCalls(), "");
}

TEST_F (HeaderFixture, PresetNameButtonOpensAndClosesTheBrowser)
{
    ASSERT_FALSE (header.presetBrowser->isVisible());
    click (header.presetNameButton);
    EXPECT_TRUE (header.presetBrowser->isVisible());
    EXPECT_EQ (delegate.takeCalls(), "");

    click (header.presetNameButton);
    EXPECT_FALSE (header.presetBrowser->isVisible());
    // Only closing is reported; opening records nothing.
    EXPECT_EQ (delegate.takeCalls(), "browser closed");
}

TEST_F (HeaderFixture, RandomiseUndoAndRedoReachTheDelegate)
{
    EXPECT_FALSE (header.undoButton.isEnabled());
    EXPECT_FALSE (header.redoButton.isEnabled());
    // Disabled buttons ignore the synthetic clicks.
    click (header.undoButton);
    click (header.redoButton);
    EXPECT_EQ (delegate.takeCalls(), "") << "disabled until the editor enables them";

    header.undoButton.setEnabled (true);
    header.redoButton.setEnabled (true);
    click (header.randomiseButton);
    click (header.undoButton);
    click (header.redoButton);
    EXPECT_EQ (delegate.takeCalls(), "randomise; undo; redo");

    // With no delegate set, the clicks reach nothing and record nothing.
    header.delegate = nullptr;
    click (header.randomiseButton);
    EXPECT_EQ (delegate.takeCalls(), "");
}

TEST_F (HeaderFixture, ShownNameFollowsTheLibrary)
{
    EXPECT_EQ (shownName(), manager.currentPreset->name);

    // Changing a parameter marks the preset as modified, which the name shows with a leading *.
    processor.parameters.getParameter ("Volume")->setValueNotifyingHost (0.3f);
    header.refresh();
    EXPECT_EQ (shownName(), "*" + manager.currentPreset->name);

    actions.savePresetAs ("Header Test", { "keys" });
    header.refresh();
    // Names are shown upper-cased.
    EXPECT_EQ (shownName(), "HEADER TEST");

    // Deleting the current preset leaves none: the name it had is not shown any more.
    header.presetBrowser->setVisible (true);
    // Deleting asks for confirmation first, so both clicks are needed.
    click (header.presetBrowser->deleteButton);
    click (header.presetBrowser->confirmDialog.confirmButton);
    EXPECT_EQ (manager.currentPreset, nullptr);
    // The record ends with the delete; calls made earlier in the test come before it.
    EXPECT_TRUE (delegate.takeCalls().endsWith ("delete HEADER TEST"));
    header.refresh();
    EXPECT_EQ (shownName(), "DEFAULT");

    // A restored state whose preset is gone shows the name it carried.
    manager.presetName = "Lost Sound";
    // Sets the name and the changed flag together; refresh then shows that name, upper-cased,
    // though no current preset exists.
    manager.currentPresetChanged = true;
    header.refresh();
    EXPECT_EQ (shownName(), "LOST SOUND");
}

// With no user preset of its own current, saving asks for a name instead of writing a file
// under an empty or stale one.
TEST_F (HeaderFixture, SavingWithoutACurrentUserPresetOpensSaveAs)
{
    header.presetBrowser->setVisible (true);
    auto& dialog = header.presetBrowser->saveAsDialog;

    ASSERT_NE (manager.currentPreset, nullptr);
    // The starting preset is not a user file, which is the case the save must not write in place.
    ASSERT_NE (manager.currentPreset->kind, PresetKind::UserFile);
    header.saveCurrentPreset();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (delegate.takeCalls(), "");
    dialog.setVisible (false);

    // Saving under a name goes straight to the delegate with the categories given.
    header.savePresetAs ("Mine", { "pads" });
    // The browser then shows the saved preset as selected, which reports it.
    EXPECT_EQ (delegate.takeCalls(), "save as Mine [pads]; preset MINE");
    header.saveCurrentPreset();
    // The current preset is now the user preset MINE, so saving reaches the delegate as a save of
    // MINE with no dialog.
    EXPECT_TRUE (delegate.takeCalls().startsWith ("save MINE"));

    // Set before deleting so the reopened dialog can be checked for taking its categories from the
    // filter.
    manager.categoryFilter = { "lead" };
    header.deleteCurrentPreset();
    EXPECT_EQ (delegate.takeCalls(), "delete MINE");
    ASSERT_EQ (manager.currentPreset, nullptr);
    // With no current preset, saving opens the dialog and deleting does nothing.
    header.saveCurrentPreset();
    header.deleteCurrentPreset();
    EXPECT_EQ (delegate.takeCalls(), "");
    EXPECT_TRUE (dialog.isVisible());
    // The dialog keeps the last name used and takes the filter's categories as its selection.
    EXPECT_EQ (dialog.nameField.getText(), "Mine");
    EXPECT_EQ (dialog.categoriesSelector.selectedCategories, (std::vector<juce::String> { "lead" }));
}

TEST_F (HeaderFixture, BrowserRequestsPassThroughTheHeader)
{
    header.presetBrowser->setVisible (true);
    // Each browser request the header receives is passed on to the delegate in order;
    // directories[1] is named USER.
    header.searchTextChanged ("bass");
    header.categoryFilterChanged ({ "keys" });
    header.favouritesChanged();
    header.directorySelected (manager.directories[1]);
    EXPECT_EQ (delegate.takeCalls(), "search bass; categories [keys]; favourites; directory USER");
}

TEST_F (HeaderFixture, HelpAndUpdateShowOnlyWhenKnown)
{
    // Help address and latest version start empty, so both buttons start hidden.
    EXPECT_EQ (processor.productIdentifier, "ilvex");
    EXPECT_TRUE (processor.helpAddress.isEmpty());
    EXPECT_TRUE (processor.latestVersion.isEmpty());

    header.helpAddress = processor.helpAddress;
    header.latestVersion = processor.latestVersion;
    header.refresh();
    EXPECT_FALSE (header.helpButton.isVisible());
    EXPECT_FALSE (header.updateButton.isVisible());

    // None of these counts as newer; 2.0 and x are malformed.
    for (const char* version : { "1.4.0", "1.3.9", "0.9.9", "2.0", "x" })
    {
        header.latestVersion = version;
        header.refresh();
        EXPECT_FALSE (header.updateButton.isVisible()) << version;
    }
    // 1.10.0 counts as newer, so fields compare as numbers; as text, "1.10" would sort before
    // "1.4".
    header.latestVersion = "1.10.0";
    header.refresh();
    EXPECT_TRUE (header.updateButton.isVisible());

    // Only https addresses open; the text comes from outside.
    for (const char* address : { "file:///etc/passwd", "http://example.org/help", "javascript:alert(1)", "/bin/sh",
                                 "https://example.org/help" })
    {
        // Any non-empty address shows the button, but clicking opens only the https one.
        header.helpAddress = address;
        header.refresh();
        EXPECT_TRUE (header.helpButton.isVisible());
        click (header.helpButton);
    }
    EXPECT_EQ (opener.opened, juce::StringArray { "https://example.org/help" });

    // No maker's address is published: the logo opens nothing.
    click (header.logoButton);
    // The update button opens nothing here either; only the https help click reached the opener.
    click (header.updateButton);
    EXPECT_EQ (opener.opened.size(), 1);
}

TEST_F (HeaderFixture, DrawsItsIconsAndNames)
{
    header.helpAddress = "https://example.org/help";
    header.refresh();
    header.setPresetName ("WELCOME KEYS");
    header.undoButton.setEnabled (true);
    header.redoButton.setEnabled (true);

    // Renders the header and saves the picture as a snapshot image.
    const auto image = GuiTest::render (header);
    GuiTest::writeSnapshot (image, "plugin-header");

    // Near-white means brightness above 0.9 and saturation below 0.1; accent means within a
    // tolerance of 40 of one fixed colour.
    const auto white = [] (juce::Colour c) { return c.getBrightness() > 0.9f && c.getSaturation() < 0.1f; };
    const auto accent = [] (juce::Colour c) { return GuiTest::near (c, juce::Colour (0xff00b8f8), 40); };
    for (auto* c : std::initializer_list<juce::Component*> { &header.randomiseButton, &header.undoButton, &header.redoButton,
                                                             &header.helpButton, &header.logoButton, &header.appNameButton })
        EXPECT_GT (GuiTest::countPixels (image, c->getBounds(), white), 20) << c->getBounds().toString();
    EXPECT_GT (GuiTest::countPixels (image, header.appNameButton.getBounds(), accent), 10) << "the version";
    // The name button's bounds are relative to the preset bar; adding the bar's position gives the
    // header coordinates the image uses.
    const auto nameArea = header.presetNameButton.getBounds() + header.presetBar.getPosition();
    EXPECT_GT (GuiTest::countPixels (image, nameArea, white), 20) << "the preset name";

    // Redo is undo mirrored, not the same picture.
    const auto undo = image.getClippedImage (header.undoButton.getBounds());
    const auto redo = image.getClippedImage (header.redoButton.getBounds());
    // Checks only that the two pictures differ.
    EXPECT_TRUE (GuiTest::differ (undo, redo));
}
