#pragma once

#include "gui/editor/browser/WebPageOpener.h"

#include "gui/toolkit/PresetButtonLookAndFeel.h"
#include "presets/Preset.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The panel that describes the pack of the current preset: picture, name, number of presets,
// description, and a button that opens the pack's web page.
class PresetPackInfoView : public juce::Component
{
public:
    PresetPackInfoView();
    ~PresetPackInfoView() override;

    // Shows one directory's description; the directory outlives the view.
    void setPack (PresetDirectory* directory);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The web button's picture: a dark rounded square with the web arrow, 40 x 40.
    static juce::Image createWebButtonImage();

    juce::ImageComponent image { {} };
    juce::Label nameLabel;
    juce::Label countLabel;
    juce::Label descriptionLabel;
    juce::ImageButton webButton;
    PresetButtonLookAndFeel lookAndFeel;
    juce::URL webUrl;
    const PresetPackInfo* packInfo = nullptr;
    // Not owned; the desktop's opener unless a test puts a recorder here.
    WebPageOpener* webPageOpener = &DesktopWebPageOpener::shared();
};
