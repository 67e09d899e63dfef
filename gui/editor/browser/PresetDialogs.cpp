/*
 * Builds the preset browser's dialogs on one base. Dialog dims its whole area and paints a panel a
 * little larger than contentArea, which each subclass sets by calling centreContent from its
 * resized(). ConfirmDialog asks whether to delete or overwrite and passes the chosen mode to its
 * delegate. SaveAsDialog checks the typed name on every change and passes the name and selected
 * categories to its delegate. NoticeDialog shows a single message with an OK button. Every button
 * that ends a dialog goes through close(), and each constructor attaches the shared lookAndFeel
 * that its destructor detaches again.
 */
#include "gui/editor/browser/PresetDialogs.h"

#include "gui/toolkit/UIScale.h"
#include "presets/PresetManager.h"

#include <tuple>

namespace
{
    // Shared ARGB colours: accent marks confirming buttons and the focused name field, warning
    // marks destructive actions and error text, and grey marks cancel buttons and the empty-field
    // hint.
    constexpr juce::uint32 accent = 0xff00b8f8;
    constexpr juce::uint32 warning = 0xffff6759;
    constexpr juce::uint32 grey = 0xff808080;

    // Truncates each float toward zero, so layouts computed from fractions land on whole pixels;
    // for example, an x of 12.9 becomes 12.
    void place (juce::Component& c, float x, float y, float width, float height)
    {
        c.setBounds ((int) x, (int) y, (int) width, (int) height);
    }

    // Unpacks a rectangle so that resized() can bind x, y, w and h with a structured binding.
    std::tuple<float, float, float, float> asTuple (juce::Rectangle<float> r)
    {
        return { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
    }
}

void Dialog::paint (juce::Graphics& g)
{
    // The corner radius is 1.5% of the dialog height, so a 200 px tall dialog gets 3 px corners on
    // both the backdrop and the panel.
    const auto corner = 0.015f * (float) getHeight();
    g.setColour (juce::Colour (0x801d1d1d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);

    // The panel is contentArea grown by a tenth of its size on each side. A content area at x 120
    // that is 160 wide gives a panel at x 104 that is 192 wide. jmax keeps the size from going
    // below zero.
    const auto panel = juce::Rectangle<float> (contentArea.getX() - 0.1f * contentArea.getWidth(),
                                               contentArea.getY() - 0.1f * contentArea.getHeight(),
                                               juce::jmax (0.0f, contentArea.getWidth() + 0.2f * contentArea.getWidth()),
                                               juce::jmax (0.0f, contentArea.getHeight() + 0.2f * contentArea.getHeight()));
    g.setColour (juce::Colour (0xff003d52));
    g.fillRoundedRectangle (panel, corner);
}

void Dialog::styleButton (juce::TextButton& button, juce::uint32 outline)
{
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff252525));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1d1d1d));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (outline));
}

void Dialog::visibilityChanged()
{
    // Only showing the dialog triggers anything here; hiding happens through close().
    if (! isVisible())
        return;

    // Raises the dialog above the browser's other children. If a focus child was set, it is raised
    // as well.
    toFront (true);
    if (focusOnShow != nullptr)
        focusOnShow->toFront (true);
}

void Dialog::close()
{
    // onClose runs while the dialog is still visible, before setVisible(false).
    if (onClose)
        onClose();
    setVisible (false);
}

juce::Rectangle<float> Dialog::centreContent (float sideFraction, float topFraction)
{
    // Example: a 400 x 200 dialog with fractions 0.3 and 0.4 gives a content area at (120, 80) of
    // 160 x 40. The result is also stored in contentArea, which paint() reads, so resized() has to
    // call this before the dialog is painted.
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    contentArea = { sideFraction * W, topFraction * H, W - 2.0f * (sideFraction * W), H - 2.0f * (topFraction * H) };
    return contentArea;
}

ConfirmDialog::ConfirmDialog (ConfirmDialogDelegate* delegateToUse) : delegate (delegateToUse)
{
    addAndMakeVisible (messageLabel);
    messageLabel.setLookAndFeel (&lookAndFeel);
    messageLabel.setJustificationType (juce::Justification::centred);

    cancelButton.setButtonText ("CANCEL");
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (confirmButton);
    styleButton (cancelButton, grey);
    styleButton (confirmButton, accent);
    // Fills in the confirm text, its colour and the message, so a dialog shown before any setMode
    // call asks about deleting.
    setMode (deleteMode);
    focusOnShow = &confirmButton;

    cancelButton.onClick = [this] { close(); };
    confirmButton.onClick = [this]
    {
        // Without a delegate the click does nothing and the dialog stays open. Otherwise the
        // delegate receives the mode before close() runs onClose.
        if (delegate == nullptr)
            return;
        delegate->confirmed (mode);
        close();
    };
}

ConfirmDialog::~ConfirmDialog()
{
    messageLabel.setLookAndFeel (nullptr);
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void ConfirmDialog::setMode (int newMode)
{
    mode = newMode;
    // Any mode other than deleteMode is treated as overwriting. The text colour set here replaces
    // the accent that styleButton gave the confirm button.
    const bool deleting = mode == deleteMode;
    confirmButton.setButtonText (deleting ? "DELETE" : "SAVE");
    confirmButton.setColour (juce::TextButton::textColourOnId, juce::Colour (deleting ? warning : accent));
    messageLabel.setText (deleting ? "Are you sure you want to delete this preset?"
                                   : "Are your sure you want to overwrite this preset?",
                          juce::dontSendNotification);
}

void ConfirmDialog::resized()
{
    const auto [x, y, w, h] = asTuple (centreContent (0.3f, 0.4f));

    // The content area splits into two halves of height e. With h 40: e is 20, f is 2 and g is 1.
    // The message is then 19 high, the buttons start at y + 22 and are 18 high, and 2g leaves a 2
    // px gap between the two buttons.
    const float e = 0.5f * h;
    const float f = 0.1f * e;
    const float g = 0.5f * f;
    place (messageLabel, x, y, w, e - g);
    place (confirmButton, x, y + e + f, 0.5f * w - g, e - f);
    place (cancelButton, x + 0.5f * w + g, y + e + f, 0.5f * w - g, e - f);
}

SaveAsDialog::SaveAsDialog (SaveAsDialogDelegate* delegateToUse) : delegate (delegateToUse)
{
    categoriesSelector.singleRow = true;
    focusOnShow = &nameField;

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (nameField);
    addAndMakeVisible (categoriesSelector);
    titleLabel.setLookAndFeel (&lookAndFeel);
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);

    cancelButton.setButtonText ("CANCEL");
    saveButton.setButtonText ("SAVE");
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);
    styleButton (cancelButton, grey);
    styleButton (saveButton, accent);

    nameField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff252525));
    nameField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffffffff));
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (accent));
    nameField.setTextToShowWhenEmpty ("ENTER PRESET NAME...", juce::Colour (grey));
    // Because the whole text is selected on focus, typing replaces a prefilled name instead of
    // adding to it.
    nameField.setSelectAllWhenFocused (true);

    cancelButton.onClick = [this] { close(); };
    saveButton.onClick = [this] { confirm(); };
    nameField.onReturnKey = [this] { confirm(); };
    nameField.onTextChange = [this] { nameChanged(); };
    // Sets the starting state: with an empty field, SAVE is disabled and the title line shows the
    // plain title.
    nameChanged();
}

SaveAsDialog::~SaveAsDialog()
{
    titleLabel.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

juce::String SaveAsDialog::nameProblem (const juce::String& name)
{
    // An empty name gets no message, so the title line stays quiet before any typing. Callers
    // refuse empty names separately.
    if (name.isEmpty())
        return {};
    // Longer names are refused here without asking PresetManager. For example, a 65-character name
    // gets the length message.
    if (name.length() > maxNameLength)
        return "The name can have at most " + juce::String (maxNameLength) + " characters.";
    return PresetManager::presetNameProblem (name);
}

void SaveAsDialog::nameChanged()
{
    const auto name = nameField.getText();
    const auto problem = nameProblem (name);
    // SAVE needs both a non-empty name and no problem, because nameProblem reports nothing for an
    // empty name.
    saveButton.setEnabled (name.isNotEmpty() && problem.isEmpty());
    // The title line doubles as the error line: it shows the problem in the warning colour, or the
    // title in white.
    titleLabel.setText (problem.isEmpty() ? title : problem, juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (problem.isEmpty() ? 0xffffffff : warning));
}

void SaveAsDialog::setName (const juce::String& name)
{
    // The editor's own change message arrives later; the button must not wait for it.
    nameField.setText (name, juce::dontSendNotification);
    nameChanged();
}

void SaveAsDialog::confirm()
{
    const auto name = nameField.getText();
    // Repeats the checks from nameChanged because the return key reaches this point even while
    // SAVE is disabled. A refused name leaves the dialog open and sends nothing.
    if (delegate == nullptr || name.isEmpty() || nameProblem (name).isNotEmpty())
        return;

    delegate->saveRequested (name, categoriesSelector.selectedCategories);
    close();
}

void SaveAsDialog::resized()
{
    const auto [x, y, w, h] = asTuple (centreContent (0.25f, 0.3f));

    // The content area has four rows of height r: title, name field, categories and buttons. With
    // h 120: r is 30, s is 3 and t is 1.5, so the title sits at y + 1.5 and is 27 high, and the
    // buttons start at y + 91.5.
    const float r = 0.25f * h;
    const float s = 0.1f * r;
    const float t = 0.5f * s;
    place (titleLabel, x, y + t, w, r - s);
    place (nameField, x, y + r + t, w, r - s);
    // The typed text scales with the row height, at 0.75 of r.
    nameField.applyFontToAllText (juce::Font (getEmbeddedTypeface()).withHeight (0.75f * r));
    categoriesSelector.layoutButtons (w);
    // The categories row is inset by 1.5 s at the top and loses 3 s of height, so with r 30 it is
    // 21 high at y + 64.5.
    place (categoriesSelector, x, y + 2.0f * r + 1.5f * s, w, r - 3.0f * s);
    place (saveButton, x, y + 3.0f * r + t, 0.5f * w - t, r - s);
    place (cancelButton, x + 0.5f * w + t, y + 3.0f * r + t, 0.5f * w - t, r - s);
}

NoticeDialog::NoticeDialog()
{
    addAndMakeVisible (messageLabel);
    messageLabel.setLookAndFeel (&lookAndFeel);
    messageLabel.setJustificationType (juce::Justification::centred);
    // The message is always shown in the warning colour. The OK button only closes the dialog and
    // reports to no delegate.
    messageLabel.setColour (juce::Label::textColourId, juce::Colour (warning));

    okButton.setButtonText ("OK");
    addAndMakeVisible (okButton);
    styleButton (okButton, accent);
    okButton.onClick = [this] { close(); };
    focusOnShow = &okButton;
}

NoticeDialog::~NoticeDialog()
{
    messageLabel.setLookAndFeel (nullptr);
    okButton.setLookAndFeel (nullptr);
}

void NoticeDialog::show (const juce::String& message)
{
    // The text is set before showing, so the new message is already in place when
    // visibilityChanged brings the dialog forward.
    messageLabel.setText (message, juce::dontSendNotification);
    setVisible (true);
}

void NoticeDialog::resized()
{
    // The confirm dialog's panel, with one button in the middle of its lower half.
    const auto [x, y, w, h] = asTuple (centreContent (0.3f, 0.4f));

    const float e = 0.5f * h;
    const float f = 0.1f * e;
    place (messageLabel, x, y, w, e - 0.5f * f);
    // OK is half the content width and starts a quarter of the way in, so it sits centred under
    // the message.
    place (okButton, x + 0.25f * w, y + e + f, 0.5f * w, e - f);
}
