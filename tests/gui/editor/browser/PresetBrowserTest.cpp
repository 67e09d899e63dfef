/*
 * Tests for PresetBrowser covering its layout at a fixed UI scale and how the current preset
 * decides which buttons are enabled, which category buttons are marked, and what the pack panel
 * and save-as dialog show. They also cover how clicks, search text and keys reach the delegate,
 * how a failure notice is shown, and where keyboard focus goes when a dialog closes.
 * BrowserFixture builds one browser over the lists from BrowserRecords with a
 * RecordingBrowserDelegate attached, and ScopedMargin pins the scale for each test's lifetime.
 * Delegate calls are compared as strings in the order they arrived, and two tests write rendered
 * snapshots.
 */
#include "tests/gui/editor/browser/BrowserTestSupport.h"

#include "gui/toolkit/UIScale.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The UI scale at 1 with the given margin unit and readable fonts, restored afterwards.
    struct ScopedMargin
    {
        // saved is initialised from capture() before the body applies the new values, so the
        // destructor can restore exactly the scale that was in force before.
        explicit ScopedMargin (float marginUnit) : saved (UIScale::Values::capture())
        {
            UIScale::Values values;
            values.marginUnit = marginUnit;
            values.fontUnit = 20.0f;
            values.lineUnit = 1.5f;
            values.apply();
        }
        // Restoring on destruction keeps one test's scale from leaking into the next.
        ~ScopedMargin() { saved.apply(); }
        UIScale::Values saved;
    };

    // Members are built in declaration order, so margin applies the scale before the browser is
    // constructed and laid out. Being destroyed last, it stays in force until the browser is gone.
    struct BrowserFixture : testing::Test
    {
        // The 1400 by 450 size is the one the layout test's expected rectangles come from, and the
        // lists come from the records so rows and directories carry the names the tests expect.
        BrowserFixture()
        {
            browser.delegate = &delegate;
            browser.setBounds (0, 0, 1400, 450);
            browser.setDirectories (records.directoryList());
            browser.setPresets (records.presetList());
            browser.setVisible (true);
        }

        // A SyntheticMouse built on the browser clicks in browser coordinates, so a nested part
        // such as a dialog button has its centre converted from its own space into the browser's.
        juce::Point<float> centreOf (juce::Component& c)
        {
            return browser.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        }

        // The browser opened inside an editor on the screen, where the keyboard focus goes.
        std::unique_ptr<GuiTest::SyntheticMouse> openInEditor (juce::Component& editor)
        {
            // The editor takes the browser's bounds so both share one coordinate space. The
            // browser is hidden while it is added and made visible again once inside the editor,
            // so it goes through being shown there; the later tests expect the dialogs stacked
            // above the list and the focus on the list at that point. The caller must keep the
            // returned mouse alive.
            editor.setBounds (browser.getBounds());
            browser.setVisible (false);
            editor.addChildComponent (browser);
            auto mouse = std::make_unique<GuiTest::SyntheticMouse> (editor);
            browser.setVisible (true);
            return mouse;
        }

        // getRowPosition with true gives the row's rectangle in the list's own coordinates. Its
        // vertical centre and the given x, truncated to int, are then mapped into browser
        // coordinates. An x of 20 lands near a row's left end and 200 well inside it, which the
        // delegate test uses to hit different things on the same row.
        juce::Point<float> onRow (juce::ListBox& list, int row, float x)
        {
            const auto r = list.getRowPosition (row, true);
            return browser.getLocalPoint (&list, juce::Point<int> ((int) x, r.getCentreY())).toFloat();
        }

        // The margin unit of 2.5 is the scale at which all of the fixture's expected pixel values
        // were taken.
        ScopedMargin margin { 2.5f };
        BrowserRecords records;
        RecordingBrowserDelegate delegate;
        // Built with ten categories and true. The layout test expects a three-row category
        // selector and a pack panel on the left, whereas the browser built with no categories and
        // false has neither in its component tree.
        PresetBrowser browser { tenCategories(), true };
    };

    using Calls = std::vector<juce::String>;
}

TEST_F (BrowserFixture, IsLaidOutBesideThePackPanel)
{
    EXPECT_EQ (browser.contentArea, juce::Rectangle<int> (0, 0, 1400, 450));
    EXPECT_EQ (browser.packInfoView.getBounds(), juce::Rectangle<int> (6, 6, 406, 436));
    EXPECT_EQ (browser.searchField.getBounds(), juce::Rectangle<int> (426, 6, 966, 37));
    EXPECT_EQ (browser.directoryList.getBounds(), juce::Rectangle<int> (426, 50, 329, 217));
    EXPECT_EQ (browser.presetList.getBounds(), juce::Rectangle<int> (769, 50, 623, 349));
    EXPECT_EQ (browser.categoriesSelector.getBounds(), juce::Rectangle<int> (426, 275, 329, 125));
    EXPECT_EQ (browser.categoriesSelector.rows.size(), 3u);
    EXPECT_EQ (browser.presetList.getRowHeight(), 40);
    EXPECT_EQ (browser.directoryList.getRowHeight(), 40);

    // The buttons are 245 apart, a width of 239 plus a 6-pixel gap, starting at x 426, the same
    // left edge as the search field and directory list.
    const int xs[] = { 426, 671, 916, 1161 };
    const juce::TextButton* buttons[] = { &browser.saveButton, &browser.saveAsButton, &browser.deleteButton, &browser.doneButton };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (xs[i], 407, 239, 36)) << i;

    // Both dialogs span the whole browser, so each can cover it when shown.
    EXPECT_EQ (browser.confirmDialog.getBounds(), browser.getLocalBounds());
    EXPECT_EQ (browser.saveAsDialog.getBounds(), browser.getLocalBounds());
    EXPECT_FLOAT_EQ (browser.opacity, 0.85f);

    // A user preset is made current first so the snapshot shows a selected row and enabled SAVE
    // and DELETE.
    browser.setCurrentPreset (records.preset (1));
    GuiTest::writeSnapshot (GuiTest::render (browser, juce::Colours::black), "preset-browser");
}

TEST (PresetBrowser, WithoutCategoriesOrPackPanelTheListsTakeTheSpace)
{
    // This is not a fixture test, so it sets the same scale itself.
    ScopedMargin margin (2.5f);
    PresetBrowser browser ({}, false);
    browser.setBounds (0, 0, 1000, 450);

    // With no categories the selector is never added as a child, and without the pack panel the
    // info view is neither added nor showing.
    EXPECT_EQ (browser.categoriesSelector.getParentComponent(), nullptr);
    EXPECT_FALSE (browser.packInfoView.isShowing());
    EXPECT_EQ (browser.packInfoView.getParentComponent(), nullptr);
    // f = 0.89: the directory list reaches down to the button row.
    const float L = 0.89f * 450.0f, m = 0.03f * 450.0f;
    // Worked numbers: L = 400.5 and m = 13.5, so the height is (int) (356.445 − 6.75) = 349 and
    // the search field starts at (int) 6.75 = 6.
    EXPECT_EQ (browser.directoryList.getHeight(), (int) (0.89f * L - m / 2.0f));
    EXPECT_EQ (browser.searchField.getX(), (int) (m / 2.0f));
}

TEST_F (BrowserFixture, TheCurrentPresetDecidesSaveDeleteRingsAndThePackPanel)
{
    auto* grand = records.preset (0);
    auto* mine = records.preset (1);
    // Collects the text of category buttons whose off-state text colour is opaque white, the mark
    // the browser gives the current preset's categories. The button texts are upper case while the
    // save-as selector holds the same names in lower case.
    const auto ringed = [this]
    {
        Calls names;
        for (auto& button : browser.categoriesSelector.buttons)
            if (button->findColour (juce::TextButton::textColourOffId) == juce::Colour (0xffffffff))
                names.push_back (button->getButtonText());
        return names;
    };

    // For a preset in the user directory both SAVE and DELETE are enabled, and the pack panel
    // points at the user directory's own info.
    browser.setCurrentPreset (mine);
    EXPECT_TRUE (browser.saveButton.isEnabled());
    EXPECT_TRUE (browser.deleteButton.isEnabled());
    EXPECT_EQ (ringed(), (Calls { "BASS", "LEAD" }));
    EXPECT_EQ (browser.packInfoView.packInfo, &records.user()->packInfo);
    EXPECT_EQ (browser.saveAsDialog.nameField.getText(), "MINE");
    EXPECT_TRUE (browser.saveAsDialog.saveButton.isEnabled());
    EXPECT_EQ (browser.saveAsDialog.categoriesSelector.selectedCategories, (Calls { "bass", "lead" }));
    EXPECT_EQ (browser.presetList.getSelectedRow(), 1);

    // A factory preset can only be saved under a new name.
    browser.setCurrentPreset (grand);
    EXPECT_FALSE (browser.saveButton.isEnabled());
    EXPECT_FALSE (browser.deleteButton.isEnabled());
    EXPECT_TRUE (browser.saveAsButton.isEnabled());
    EXPECT_EQ (ringed(), (Calls { "KEYS" }));
    EXPECT_EQ (browser.saveAsDialog.nameField.getText(), "GRAND");

    // DEFAULT leaves the save-as dialog as it was.
    auto* defaultPreset = records.addPreset ("DEFAULT", records.all(), {}, PresetKind::Default);
    // The DEFAULT preset lives in the ALL directory, so no row is selected for it and the pack
    // panel switches to ALL's info.
    browser.setCurrentPreset (defaultPreset);
    EXPECT_FALSE (browser.saveButton.isEnabled());
    EXPECT_EQ (browser.saveAsDialog.nameField.getText(), "GRAND");
    EXPECT_EQ (browser.presetList.getNumSelectedRows(), 0);
    EXPECT_EQ (browser.packInfoView.packInfo, &records.all()->packInfo);

    // After the current preset is gone there is nothing to save or delete.
    browser.setCurrentPreset (mine);
    // Going back to MINE first makes sure null clears state that was really set, not state that
    // was empty from the start.
    browser.setCurrentPreset (nullptr);
    EXPECT_FALSE (browser.saveButton.isEnabled());
    EXPECT_FALSE (browser.deleteButton.isEnabled());
    EXPECT_TRUE (ringed().empty());
    EXPECT_EQ (browser.presetList.getNumSelectedRows(), 0);
}

TEST_F (BrowserFixture, UserActionsReachTheDelegate)
{
    browser.setCurrentPreset (records.preset (1));
    // Clearing drops whatever setCurrentPreset reported, so only the clicks below are counted.
    delegate.calls.clear();
    GuiTest::SyntheticMouse mouse (browser);

    // Row 2 clicked at x 200 selects TINES. Row 0 clicked at x 20 reports favourites and sets
    // preset 0's favourite flag, with no preset call.
    mouse.click (onRow (browser.presetList, 2, 200));
    mouse.click (onRow (browser.presetList, 0, 20));
    // Category button 8 reports the chosen set, here only pads.
    mouse.click (centreOf (*browser.categoriesSelector.buttons[8]));
    // setText with false sends no change message, so onTextChange is called by hand to report the
    // search.
    browser.searchField.setText ("ti", false);
    browser.searchField.onTextChange();
    EXPECT_EQ (delegate.calls, (Calls { "preset TINES", "favourites", "categories [pads]", "search ti" }));
    EXPECT_TRUE (records.preset (0)->isFavourite);

    // A directory clears the preset selection first, then is reported.
    delegate.calls.clear();
    mouse.click (onRow (browser.directoryList, 1, 200));
    EXPECT_EQ (delegate.calls, (Calls { "directory USER" }));
    EXPECT_EQ (browser.presetList.getNumSelectedRows(), 0);

    // SAVE and DELETE ask first.
    browser.setCurrentPreset (records.preset (1));
    delegate.calls.clear();
    mouse.click (centreOf (browser.saveButton));
    ASSERT_TRUE (browser.confirmDialog.isVisible());
    // Mode 1 is the overwrite question and mode 0 the delete one, matching the dialog tests.
    EXPECT_EQ (browser.confirmDialog.mode, 1);
    mouse.click (centreOf (browser.confirmDialog.confirmButton));
    EXPECT_FALSE (browser.confirmDialog.isVisible());

    mouse.click (centreOf (browser.deleteButton));
    EXPECT_EQ (browser.confirmDialog.mode, 0);
    // Cancelling before confirming shows that a cancel reports nothing: the expected list holds a
    // single delete.
    mouse.click (centreOf (browser.confirmDialog.cancelButton));
    mouse.click (centreOf (browser.deleteButton));
    mouse.click (centreOf (browser.confirmDialog.confirmButton));
    EXPECT_EQ (browser.presetList.getNumSelectedRows(), 0);

    // The save-as dialog is still prefilled from MINE, so saving at once reports its name and its
    // two categories.
    mouse.click (centreOf (browser.saveAsButton));
    ASSERT_TRUE (browser.saveAsDialog.isVisible());
    mouse.click (centreOf (browser.saveAsDialog.saveButton));
    EXPECT_EQ (delegate.calls, (Calls { "save", "delete", "save as MINE [bass,lead]" }));

    // DONE hides the browser and tells nobody.
    delegate.calls.clear();
    mouse.click (centreOf (browser.doneButton));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_TRUE (delegate.calls.empty());
}

TEST_F (BrowserFixture, AFailureIsShownAboveEverything)
{
    browser.showFailure ("The preset could not be saved.");
    EXPECT_TRUE (browser.noticeDialog.isVisible());
    EXPECT_EQ (browser.noticeDialog.messageLabel.getText(), "The preset could not be saved.");
    // As the last child, the notice is drawn above the lists and the other dialogs.
    EXPECT_EQ (browser.getIndexOfChildComponent (&browser.noticeDialog), browser.getNumChildComponents() - 1);
    GuiTest::writeSnapshot (GuiTest::render (browser, juce::Colours::black), "preset-browser-failure");

    // A temporary mouse is enough for this one click.
    GuiTest::SyntheticMouse (browser).click (centreOf (browser.noticeDialog.okButton));
    EXPECT_FALSE (browser.noticeDialog.isVisible());
}

TEST_F (BrowserFixture, ArrowKeysStepThroughThePresetsWhileReturnAndDeleteDoNothing)
{
    // Starting on GRAND in row 0, two down keys report MINE then TINES. Return and delete report
    // nothing and open no confirm dialog, and home jumps back to GRAND. The return values of those
    // two presses are not checked.
    browser.setCurrentPreset (records.preset (0));
    delegate.calls.clear();

    EXPECT_TRUE (browser.presetList.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (browser.presetList.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    browser.presetList.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    browser.presetList.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_TRUE (browser.presetList.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_EQ (delegate.calls, (Calls { "preset MINE", "preset TINES", "preset GRAND" }));
    EXPECT_FALSE (browser.confirmDialog.isVisible());
}

TEST_F (BrowserFixture, OnShowingTheDialogsLieAboveTheListAndTheListHasTheFocus)
{
    juce::Component editor;
    const auto mouse = openInEditor (editor);

    // Child index is z-order: a higher index is drawn above. So the dialogs cover the preset list,
    // and the save-as dialog covers the confirm dialog.
    const auto indexOf = [this] (juce::Component& c) { return browser.getIndexOfChildComponent (&c); };
    EXPECT_GT (indexOf (browser.confirmDialog), indexOf (browser.presetList));
    EXPECT_GT (indexOf (browser.saveAsDialog), indexOf (browser.confirmDialog));
    EXPECT_GT (indexOf (browser.presetList), indexOf (browser.directoryList));
    // The browser was just shown inside the editor, which gives the preset list the focus.
    EXPECT_TRUE (browser.presetList.hasKeyboardFocus (true));
}

TEST_F (BrowserFixture, EveryWayOutOfADialogGivesTheKeyboardFocusBackToTheList)
{
    juce::Component editor;
    const auto mouse = openInEditor (editor);
    browser.setCurrentPreset (records.preset (1));
    browser.saveAsDialog.setName ("NEW SOUND");

    // The mouse belongs to the editor, so each centre is mapped into editor coordinates.
    const auto press = [&] (juce::Component& c) { mouse->click (editor.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat()); };
    struct Case
    {
        const char* name;
        juce::Component& opener;
        juce::Component& closer;
    };
    // Each case pairs the button that opens a dialog with the one that closes it: confirm and
    // cancel for delete and for save as, and confirm for overwrite.
    const Case cases[] {
        { "delete, confirmed", browser.deleteButton, browser.confirmDialog.confirmButton },
        { "delete, cancelled", browser.deleteButton, browser.confirmDialog.cancelButton },
        { "overwrite, confirmed", browser.saveButton, browser.confirmDialog.confirmButton },
        { "save as, saved", browser.saveAsButton, browser.saveAsDialog.saveButton },
        { "save as, cancelled", browser.saveAsButton, browser.saveAsDialog.cancelButton },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Resetting the current preset gives every case the same starting state, since a confirmed
        // delete clears the selection.
        browser.setCurrentPreset (records.preset (1));
        press (c.opener);
        // ASSERT stops here if the dialog did not take the focus; otherwise the check after
        // closing would pass without proving anything.
        ASSERT_FALSE (browser.presetList.hasKeyboardFocus (true));
        press (c.closer);
        EXPECT_TRUE (browser.presetList.hasKeyboardFocus (true));
        EXPECT_FALSE (browser.searchField.hasKeyboardFocus (true));
    }

    // The notice is opened by showFailure rather than by a button, so it is checked outside the
    // loop.
    SCOPED_TRACE ("notice, acknowledged");
    browser.showFailure ("The preset could not be saved.");
    press (browser.noticeDialog.okButton);
    EXPECT_TRUE (browser.presetList.hasKeyboardFocus (true));
}
