#pragma once

#include "gui/editor/browser/PresetBrowser.h"

#include "presets/PresetManager.h"

#include <functional>

// Carries out the preset browser's requests on the preset library and shows the results in
// the browser: the editor's side of the browser, on the message thread.
//
// A saved preset is the one the library hands back, never one looked up by name, so a factory
// preset of the same name is not loaded over the user's sound. Saving and deleting act only on
// a current user preset, and a failure is told to the user.
class PresetBrowserActions : public PresetBrowserDelegate
{
public:
    PresetBrowserActions (PresetManager&, PresetBrowser&);

    // The filtered list into the browser, then the selected preset shown as current.
    void refreshPresetList();

    void directorySelected (PresetDirectory* directory) override;
    void presetSelected (Preset* preset) override;
    void saveCurrentPreset() override;
    void savePresetAs (juce::String name, std::vector<juce::String> categories) override;
    void deleteCurrentPreset() override;
    void categoryFilterChanged (std::vector<juce::String> categories) override;
    void searchTextChanged (juce::String text) override;
    void favouritesChanged() override;

    // Where a new filtered list goes: into the browser, unless an owner that keeps its own copy
    // (the header, whose arrows step through it) passes it on.
    std::function<void (std::vector<Preset*>)> showPresets;

    static inline const juce::String saveFailedMessage { "The preset could not be saved." };
    static inline const juce::String deleteFailedMessage { "The preset could not be deleted." };

private:
    void showFilteredPresets();

    PresetManager& presetManager;
    PresetBrowser& browser;
};
