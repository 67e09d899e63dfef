#pragma once

#include "gui/editor/browser/BrowserListBoxModel.h"
#include "gui/editor/browser/CategoriesSelector.h"
#include "gui/editor/browser/PresetDialogs.h"
#include "gui/editor/browser/PresetPackInfoView.h"

#include "gui/toolkit/Overlay.h"
#include "gui/toolkit/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Where the preset browser's user actions go (the header, which hands them to the editor).
class PresetBrowserDelegate
{
public:
    virtual ~PresetBrowserDelegate() = default;
    virtual void directorySelected (PresetDirectory* directory) = 0;
    virtual void presetSelected (Preset* preset) = 0;
    virtual void saveCurrentPreset() = 0;
    virtual void savePresetAs (juce::String name, std::vector<juce::String> categories) = 0;
    virtual void deleteCurrentPreset() = 0;
    // Lower case, in the order they were switched on.
    virtual void categoryFilterChanged (std::vector<juce::String> categories) = 0;
    virtual void searchTextChanged (juce::String text) = 0;
    // A preset's star was toggled; its mark is already changed.
    virtual void favouritesChanged() = 0;
};

// The overlay in which the user finds, loads, saves, deletes and marks presets: search field,
// directory list, preset list, category buttons, the current preset's pack, the four buttons
// and the dialogs. It reads the preset library's records directly and changes only a
// preset's favourite mark itself; every other action goes to the delegate, which pushes the
// results back through setPresets and setCurrentPreset.
class PresetBrowser : public Overlay,
                      public BrowserListBoxModelDelegate,
                      public ConfirmDialogDelegate,
                      public SaveAsDialogDelegate,
                      public CategoriesSelectorDelegate
{
public:
    PresetBrowser (std::vector<juce::String> categoryNames, bool showsPackInfo);
    ~PresetBrowser() override;

    void setDirectories (const std::vector<PresetDirectory*>& directories);
    void setPresets (const std::vector<Preset*>& presets);
    // Shows the preset as the current one. Null when there is none (after the current preset
    // was deleted): no row is selected, SAVE and DELETE are disabled and no category is ringed.
    void setCurrentPreset (Preset* preset);
    // A save or delete that failed, told to the user.
    void showFailure (const juce::String& message);

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // BrowserListBoxModelDelegate
    void itemSelected (BrowserListBoxModel* model, PresetObject* item, int row) override;
    void favouriteToggled (Preset* preset) override;
    // ConfirmDialogDelegate
    void confirmed (int mode) override;
    // SaveAsDialogDelegate
    void saveRequested (juce::String name, std::vector<juce::String> categories) override;
    // CategoriesSelectorDelegate
    void categoriesChanged (std::vector<juce::String> categories) override;

    CategoriesSelector categoriesSelector;
    PresetBrowserDelegate* delegate = nullptr;
    const bool showsPackInfo;
    const std::vector<juce::String> categoryNames;
    PresetPackInfoView packInfoView;
    juce::ListBox directoryList;
    juce::ListBox presetList;
    BrowserListBoxModel directoryListModel;
    BrowserListBoxModel presetListModel;
    juce::TextEditor searchField;
    juce::TextButton saveButton;
    juce::TextButton saveAsButton;
    juce::TextButton deleteButton;
    juce::TextButton doneButton;
    PresetButtonLookAndFeel lookAndFeel;
    ConfirmDialog confirmDialog { this };
    SaveAsDialog saveAsDialog { this };
    NoticeDialog noticeDialog;

private:
    // A closing dialog gives the keyboard focus back to the preset list.
    void handFocusToList (const Dialog& closing);
    std::vector<juce::TextButton*> actionButtons() { return { &saveButton, &saveAsButton, &deleteButton, &doneButton }; }
};
