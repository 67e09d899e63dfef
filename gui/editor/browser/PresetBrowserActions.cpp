/*
 * Carries out each browser request on the PresetManager and pushes the outcome back. The filter
 * and search handlers change the manager's fields and call refreshPresetList. The filtered list
 * goes through showPresets when an owner has set it, and otherwise straight into the browser.
 */
#include "gui/editor/browser/PresetBrowserActions.h"

PresetBrowserActions::PresetBrowserActions (PresetManager& manager, PresetBrowser& browserToUse)
    : presetManager (manager), browser (browserToUse)
{
}

void PresetBrowserActions::showFilteredPresets()
{
    if (showPresets)
        showPresets (presetManager.getFilteredPresets());
    else
        browser.setPresets (presetManager.getFilteredPresets());
}

void PresetBrowserActions::refreshPresetList()
{
    showFilteredPresets();
    // A selected preset is shown as current. With none selected, the browser is cleared only if
    // nothing is loaded either, and is otherwise left as it is.
    if (presetManager.selectedPreset != nullptr)
        browser.setCurrentPreset (presetManager.selectedPreset);
    else if (presetManager.currentPreset == nullptr)
        browser.setCurrentPreset (nullptr);
}

void PresetBrowserActions::directorySelected (PresetDirectory* directory)
{
    presetManager.selectedDirectory = directory;
    refreshPresetList();
}

void PresetBrowserActions::presetSelected (Preset* preset)
{
    // Nothing is shown when the load fails.
    if (presetManager.loadPreset (preset) && presetManager.selectedPreset != nullptr)
        browser.setCurrentPreset (presetManager.selectedPreset);
}

void PresetBrowserActions::saveCurrentPreset()
{
    // Overwriting is saving the user preset again under its own name; without one there is
    // no name to save under.
    if (auto* current = presetManager.currentUserPreset())
        savePresetAs (current->name, current->categories);
}

void PresetBrowserActions::savePresetAs (juce::String name, std::vector<juce::String> categories)
{
    auto* saved = presetManager.savePreset (name, std::move (categories));
    if (saved == nullptr)
    {
        browser.showFailure (saveFailedMessage);
        return;
    }

    // The list is refreshed before the preset is shown, so its row exists to be selected.
    showFilteredPresets();
    presetManager.loadPreset (saved);
    browser.setCurrentPreset (saved);
}

void PresetBrowserActions::deleteCurrentPreset()
{
    auto* current = presetManager.currentUserPreset();
    if (current == nullptr)
        return;

    if (! presetManager.deletePreset (current))
    {
        browser.showFailure (deleteFailedMessage);
        return;
    }

    showFilteredPresets();
    // After a delete nothing is current, which disables SAVE and DELETE.
    browser.setCurrentPreset (nullptr);
}

void PresetBrowserActions::categoryFilterChanged (std::vector<juce::String> categories)
{
    presetManager.categoryFilter = std::move (categories);
    refreshPresetList();
}

void PresetBrowserActions::searchTextChanged (juce::String text)
{
    presetManager.searchText = text;
    refreshPresetList();
}

void PresetBrowserActions::favouritesChanged()
{
    // The list is redrawn first, then the favourites are saved.
    refreshPresetList();
    presetManager.saveFavourites();
}
