#pragma once

#include "gui/editor/browser/CategoriesSelector.h"

#include "gui/toolkit/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The base of the browser's dialogs: covers the browser, dims it and draws a panel around the
// content area that the derived dialog sets in its resized().
class Dialog : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
    // On showing, the dialog comes to the front and its focus child takes the keyboard focus.
    void visibilityChanged() override;
    // Every way out of the dialog: onClose, then the dialog hides. Whoever shows the dialog
    // hands the keyboard focus on in onClose, before the hidden dialog would give it to its
    // parent.
    void close();

    std::function<void()> onClose;

    PresetButtonLookAndFeel lookAndFeel;
    juce::Rectangle<float> contentArea;

protected:
    // The dialog's button colours, with its own outline.
    void styleButton (juce::TextButton&, juce::uint32 outline);
    // The content area in the middle, leaving the given fractions of the size on each side.
    juce::Rectangle<float> centreContent (float sideFraction, float topFraction);

    juce::Component* focusOnShow = nullptr;
};

class ConfirmDialogDelegate
{
public:
    virtual ~ConfirmDialogDelegate() = default;
    virtual void confirmed (int mode) = 0;
};

// "Are you sure...?": deleting (mode 0) or overwriting (mode 1) the current preset.
class ConfirmDialog : public Dialog
{
public:
    enum Mode
    {
        deleteMode = 0,
        overwriteMode = 1
    };

    explicit ConfirmDialog (ConfirmDialogDelegate* delegate);
    ~ConfirmDialog() override;

    void setMode (int mode);
    void resized() override;

    ConfirmDialogDelegate* delegate = nullptr;
    juce::Label messageLabel;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;
    int mode = deleteMode;
};

class SaveAsDialogDelegate
{
public:
    virtual ~SaveAsDialogDelegate() = default;
    virtual void saveRequested (juce::String name, std::vector<juce::String> categories) = 0;
};

// Asks for a new preset's name and categories. SAVE is enabled only for a name the preset
// library accepts; while a name is refused, the title line says why.
class SaveAsDialog : public Dialog
{
public:
    static inline const juce::String title { "Save preset as..." };

    // Longer names make file names some systems cannot hold.
    static constexpr int maxNameLength = 64;

    explicit SaveAsDialog (SaveAsDialogDelegate* delegate);
    ~SaveAsDialog() override;

    // Why the name cannot be saved under; empty when it can (or when it is empty).
    static juce::String nameProblem (const juce::String& name);

    // Prefills the name; the SAVE button and the title follow at once.
    void setName (const juce::String& name);
    void confirm();
    void resized() override;

    CategoriesSelector categoriesSelector;
    SaveAsDialogDelegate* delegate = nullptr;
    juce::Label titleLabel;
    juce::TextEditor nameField;
    juce::TextButton saveButton;
    juce::TextButton cancelButton;

private:
    void nameChanged();
};

// Tells the user that something went wrong, with one "OK".
class NoticeDialog : public Dialog
{
public:
    NoticeDialog();
    ~NoticeDialog() override;

    void show (const juce::String& message);
    void resized() override;

    juce::Label messageLabel;
    juce::TextButton okButton;
};
