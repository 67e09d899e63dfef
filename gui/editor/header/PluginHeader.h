#pragma once

#include "gui/editor/header/OverlaysManager.h"
#include "gui/editor/header/PluginHeaderDelegate.h"

#include "gui/editor/browser/WebPageOpener.h"
#include "gui/toolkit/PresetButtonLookAndFeel.h"
#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// The maker's name, the label of its logo.
juce::String getCompanyName();
// The notice on the update button.
juce::String getNewVersionText();
// The maker's site and its update page (to which the product identifier is appended). Empty
// while the maker publishes none: the logo and update buttons then open nothing.
juce::String getMakerWebAddress();
juce::String getUpdatePageAddress();

// The bar across the top of the editor: product name and version, the preset bar (arrows and
// the current preset's name, which opens and closes the preset browser), randomise, undo and
// redo, a help button once a help address is known, and the maker's logo. A notice covers the
// product name once a newer version is known.
//
// The header owns the preset browser (through its OverlaysManager) and is its delegate: every
// request of the browser, and the header's own buttons, go to the editor's PluginHeaderDelegate.
// The editor places the browser, sets presetManager and delegate right after construction and
// calls refresh on every tick of its timer. Message thread only.
class PluginHeader : public juce::Component, public PresetBrowserDelegate
{
public:
    PluginHeader (std::vector<juce::String> categoryNames, bool showsPackInfo, std::string productIdentifier);
    ~PluginHeader() override;

    // Also keeps the list the arrows step through.
    void setPresetList (std::vector<Preset*> presets);
    // Shows the name, with a leading "*" while the sound differs from the preset.
    void setPresetName (juce::String name);
    // The name the header shows for the library's state: the current preset's; without one
    // (none loaded, or it was deleted) the name a restored state carried, else "DEFAULT".
    static juce::String presetNameToShow (const PresetManager& manager);

    // Once a tick: the preset name when the library says it changed, the help button once a
    // help address is known, the update notice once a newer version is known.
    void refresh();
    void resized() override;

    // Opens the update page of the product.
    void openUpdatePage (const std::string& identifier);
    // A white stroke of the path on a transparent size x size image.
    static juce::Image createIconImage (juce::Path path, float size, float strokeFactor);

    // PresetBrowserDelegate
    void directorySelected (PresetDirectory* directory) override;
    void presetSelected (Preset* preset) override;
    void saveCurrentPreset() override;
    void savePresetAs (juce::String name, std::vector<juce::String> categories) override;
    void deleteCurrentPreset() override;
    void categoryFilterChanged (std::vector<juce::String> categories) override;
    void searchTextChanged (juce::String text) override;
    void favouritesChanged() override;

    // The overlays live longest: declared first, destroyed last.
    OverlaysManager overlaysManager;
    PresetBrowser* const presetBrowser;
    juce::String helpAddress;
    juce::String latestVersion;
    PresetManager* presetManager = nullptr;
    PluginHeaderDelegate* delegate = nullptr;
    // Not owned; the desktop's opener unless a test puts a recorder here.
    WebPageOpener* webPageOpener = &DesktopWebPageOpener::shared();

    AppNameButtonLookAndFeel appNameLookAndFeel;
    PresetButtonLookAndFeel presetLookAndFeel;
    juce::DrawableButton helpButton { "Help", juce::DrawableButton::ImageStretched };
    juce::DrawableButton logoButton { getCompanyName(), juce::DrawableButton::ImageStretched };
    juce::TextButton appNameButton;
    juce::TextButton updateButton;
    juce::ImageButton randomiseButton;
    juce::ImageButton undoButton;
    juce::ImageButton redoButton;
    juce::Component presetBar;
    juce::TextButton presetNameButton;
    juce::ArrowButton previousButton { "previous", 0.5f, juce::Colours::white };
    juce::ArrowButton nextButton { "next", 0.0f, juce::Colours::white };
    std::vector<Preset*> presetList;
    juce::String lastSaveAsName;

private:
    // Opens an https address only; anything else is ignored.
    void openWebPage (const juce::String& address);
    // Selects a row of the browser's list as the user would; the browser reports the preset.
    void selectPresetRow (int row);
    void stepPreset (int step);
    void togglePresetBrowser();

    const std::string productIdentifier;
};
