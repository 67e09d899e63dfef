/*
 * Tests for ConfirmDialog and SaveAsDialog on their own: where their parts sit in a 1000 by 500
 * area, what each confirm mode asks, which clicks reach the delegate and whether that happens
 * before hiding, and which names the save-as dialog accepts. Recording delegates keep every call,
 * and Host gives a dialog a parent so it can hide inside a window that stays. The type helper
 * stands in for keyboard input.
 */
#include "tests/gui/editor/browser/BrowserTestSupport.h"

#include "presets/PresetManager.h"

#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The dialog takes its delegate at construction, so this delegate holds a reference to a
    // pointer that is filled in afterwards and reads it only when called.
    struct RecordingConfirm : ConfirmDialogDelegate
    {
        explicit RecordingConfirm (ConfirmDialog*& dialogToWatch) : dialog (dialogToWatch) {}
        void confirmed (int mode) override
        {
            modes.push_back (mode);
            // Recording visibility at the moment of the call is what shows the mode is reported
            // before the dialog hides.
            visibleWhenCalled = dialog != nullptr && dialog->isVisible();
        }
        ConfirmDialog*& dialog;
        std::vector<int> modes;
        bool visibleWhenCalled = false;
    };

    struct RecordingSaveAs : SaveAsDialogDelegate
    {
        void saveRequested (juce::String name, std::vector<juce::String> categories) override
        {
            requests.push_back ({ name, categories });
        }
        std::vector<std::pair<juce::String, std::vector<juce::String>>> requests;
    };

    // Text typed into a field: the change, then the editor's change message, which JUCE
    // delivers from the message loop.
    void type (juce::TextEditor& field, const juce::String& text)
    {
        // setText with false sends no change message, so the handler is called directly; it may be
        // unset, hence the null check.
        field.setText (text, false);
        if (field.onTextChange != nullptr)
            field.onTextChange();
    }

    // Uses the parent's coordinates. A dialog fills its Host from the origin, so a dialog child's
    // bounds are already host coordinates, which is where the mouse clicks.
    juce::Point<float> centreOf (juce::Component& c) { return c.getBounds().getCentre().toFloat(); }

    // The browser a dialog covers, so that the dialog can hide while the window stays.
    struct Host : juce::Component
    {
        explicit Host (juce::Component& dialog)
        {
            setBounds (0, 0, 1000, 500);
            // addChildComponent adds the dialog hidden, so each test shows it when needed.
            addChildComponent (dialog);
            dialog.setBounds (getLocalBounds());
        }
    };
}

TEST (ConfirmDialog, IsLaidOutInTheMiddleOfTheBrowser)
{
    ConfirmDialog dialog (nullptr);
    dialog.setBounds (0, 0, 1000, 500);
    // A 400 by 100 area centred in 1000 by 500 starts at ((1000 − 400) / 2, (500 − 100) / 2) =
    // (300, 200). The two 197-wide buttons leave a 5-pixel gap, 497 to 502, and sit 8 below the
    // 47-high message.
    EXPECT_EQ (dialog.contentArea, juce::Rectangle<float> (300, 200, 400, 100));
    EXPECT_EQ (dialog.messageLabel.getBounds(), juce::Rectangle<int> (300, 200, 400, 47));
    EXPECT_EQ (dialog.confirmButton.getBounds(), juce::Rectangle<int> (300, 255, 197, 45));
    EXPECT_EQ (dialog.cancelButton.getBounds(), juce::Rectangle<int> (502, 255, 197, 45));

    // The panel is drawn grown to (260, 190, 480, 120) over the dimmed browser.
    const auto image = GuiTest::render (dialog, juce::Colours::black);
    GuiTest::writeSnapshot (image, "confirm-dialog");
    // (270, 195) falls inside the grown panel and (255, 195) lies left of its 260 edge, so the
    // first must match the given colour within 8 and the second must not.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 270, 195), juce::Colour (0xff003d52), 8));
    EXPECT_FALSE (GuiTest::near (GuiTest::pixel (image, 255, 195), juce::Colour (0xff003d52), 8));
}

TEST (ConfirmDialog, ModesSetTheQuestionAndTheButton)
{
    ConfirmDialog dialog (nullptr);
    // Delete, mode 0, is the mode a new dialog starts in.
    EXPECT_EQ (dialog.mode, 0);
    dialog.setMode (1);
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "SAVE");
    EXPECT_EQ (dialog.messageLabel.getText(), "Are your sure you want to overwrite this preset?");
    EXPECT_EQ (dialog.confirmButton.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff00b8f8));
    dialog.setMode (0);
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "DELETE");
    EXPECT_EQ (dialog.messageLabel.getText(), "Are you sure you want to delete this preset?");
    EXPECT_EQ (dialog.confirmButton.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffff6759));
}

TEST (ConfirmDialog, ConfirmingReportsTheModeBeforeHidingAndCancellingReportsNothing)
{
    ConfirmDialog* watched = nullptr;
    RecordingConfirm delegate (watched);
    ConfirmDialog dialog (&delegate);
    // watched is set only now, after the delegate was handed to the dialog.
    watched = &dialog;
    Host host (dialog);
    GuiTest::SyntheticMouse mouse (host);

    dialog.setVisible (true);
    // Cancel hides the dialog but calls nothing.
    mouse.click (centreOf (dialog.cancelButton));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (delegate.modes.empty());

    dialog.setVisible (true);
    mouse.click (centreOf (dialog.confirmButton));
    EXPECT_EQ (delegate.modes, std::vector<int> { 0 });
    // The delegate saw the dialog still visible, so it is told first and the dialog hides
    // afterwards.
    EXPECT_TRUE (delegate.visibleWhenCalled);
    EXPECT_FALSE (dialog.isVisible());

    // Without a delegate confirming does nothing and the dialog stays.
    ConfirmDialog orphan (nullptr);
    Host orphanHost (orphan);
    orphan.setVisible (true);
    GuiTest::SyntheticMouse (orphanHost).click (centreOf (orphan.confirmButton));
    EXPECT_TRUE (orphan.isVisible());
}

TEST (SaveAsDialog, IsLaidOutInFourRows)
{
    ScopedEditorScale scale (590.0f);
    SaveAsDialog dialog (nullptr);
    dialog.categoriesSelector.setCategories (tenCategories());
    dialog.setBounds (0, 0, 1000, 500);
    // The 500 by 200 area is centred: (1000 − 500) / 2 = 250 and (500 − 200) / 2 = 150. Title,
    // name, categories and buttons follow downward, the buttons ending at 347, inside the area's
    // bottom at 350.
    EXPECT_EQ (dialog.contentArea, juce::Rectangle<float> (250, 150, 500, 200));
    EXPECT_EQ (dialog.titleLabel.getBounds(), juce::Rectangle<int> (250, 152, 500, 45));
    EXPECT_EQ (dialog.nameField.getBounds(), juce::Rectangle<int> (250, 202, 500, 45));
    EXPECT_EQ (dialog.categoriesSelector.getBounds(), juce::Rectangle<int> (250, 257, 500, 35));
    EXPECT_EQ (dialog.saveButton.getBounds(), juce::Rectangle<int> (250, 302, 247, 45));
    EXPECT_EQ (dialog.cancelButton.getBounds(), juce::Rectangle<int> (502, 302, 247, 45));
    // Ten categories fit in one row at this width.
    EXPECT_EQ (dialog.categoriesSelector.rows.size(), 1u);
    dialog.setName ("MY SOUND");
    dialog.categoriesSelector.setSelectedCategories ({ "keys" });
    GuiTest::writeSnapshot (GuiTest::render (dialog, juce::Colours::black), "save-as-dialog");
}

// The dialog checks a name with the preset library's own rule and a length cap, and says why
// it refuses one; the library keeps refusing what it refuses.
TEST (SaveAsDialog, SaveIsEnabledOnlyForANameTheLibraryAccepts)
{
    // Each case gives a name, whether it is accepted, and text the refusal reason in the title
    // must contain. An empty reason means the title stays SaveAsDialog::title, so an empty name
    // disables saving without showing any reason.
    struct Case { juce::String name; bool accepted; const char* reasonContains; };
    const Case cases[] = {
        { "", false, "" },
        { "My Sound", true, "" },
        { "  padded  ", true, "" },
        { juce::String::repeatedString ("x", SaveAsDialog::maxNameLength), true, "" },
        { juce::String::repeatedString ("x", SaveAsDialog::maxNameLength + 1), false, "at most 64" },
        { "   ", false, "spaces" },
        { "a/b", false, "cannot contain" },
        { "a\\b", false, "cannot contain" },
        { "C:x", false, "cannot contain" },
        { "~home", false, "start with ~" },
        { "..", false, "dots" },
        { juce::String ("tab\there"), false, "control" },
        { juce::String::fromUTF8 ("Ünïcödé Pad"), true, "" },
    };

    SaveAsDialog dialog (nullptr);
    for (const auto& c : cases)
    {
        type (dialog.nameField, c.name);
        EXPECT_EQ (dialog.saveButton.isEnabled(), c.accepted) << c.name;
        // The library's isValidPresetName with the same cap must reach the same verdict, so the
        // dialog and the library agree name by name.
        EXPECT_EQ (PresetManager::isValidPresetName (c.name) && c.name.length() <= SaveAsDialog::maxNameLength, c.accepted) << c.name;
        if (juce::String (c.reasonContains).isNotEmpty())
            EXPECT_TRUE (dialog.titleLabel.getText().contains (c.reasonContains)) << c.name << ": " << dialog.titleLabel.getText();
        else
            EXPECT_EQ (dialog.titleLabel.getText(), SaveAsDialog::title) << c.name;
    }
}

TEST (SaveAsDialog, SaveAndReturnPassTheNameAndCategoriesThenHide)
{
    RecordingSaveAs delegate;
    SaveAsDialog dialog (&delegate);
    dialog.categoriesSelector.setCategories (tenCategories());
    Host host (dialog);
    GuiTest::SyntheticMouse mouse (host);

    dialog.setVisible (true);
    // The trailing space survives: the name reaches the delegate as typed, and the categories
    // arrive in the order they were selected.
    type (dialog.nameField, "my pad ");
    dialog.categoriesSelector.setSelectedCategories ({ "pads", "keys" });
    mouse.click (centreOf (dialog.saveButton));
    ASSERT_EQ (delegate.requests.size(), 1u);
    EXPECT_EQ (delegate.requests[0].first, "my pad ");
    EXPECT_EQ (delegate.requests[0].second, (std::vector<juce::String> { "pads", "keys" }));
    EXPECT_FALSE (dialog.isVisible());

    // Return confirms; a refused name neither reports nor hides.
    dialog.setVisible (true);
    type (dialog.nameField, "a/b");
    dialog.confirm();
    EXPECT_EQ (delegate.requests.size(), 1u);
    EXPECT_TRUE (dialog.isVisible());

    // setName puts a valid name back, so the return handler now reports a second request and
    // hides.
    dialog.setName ("Other");
    ASSERT_TRUE (dialog.nameField.onReturnKey != nullptr);
    dialog.nameField.onReturnKey();
    EXPECT_EQ (delegate.requests.size(), 2u);
    EXPECT_FALSE (dialog.isVisible());

    dialog.setVisible (true);
    // Cancel hides without a third request.
    mouse.click (centreOf (dialog.cancelButton));
    EXPECT_EQ (delegate.requests.size(), 2u);
    EXPECT_FALSE (dialog.isVisible());
}
