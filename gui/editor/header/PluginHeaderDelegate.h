#pragma once

#include "presets/Preset.h"

#include <juce_core/juce_core.h>

#include <vector>

// What the header, and the preset browser through it, ask of the editor: the preset actions
// on the preset library, randomising and undo. Arguments are copies.
class PluginHeaderDelegate
{
public:
    virtual ~PluginHeaderDelegate() = default;
    virtual void directorySelected (PresetDirectory* directory) = 0;
    virtual void presetSelected (Preset* preset) = 0;
    // Overwrite this user preset with the current sound.
    virtual void savePreset (Preset* preset) = 0;
    virtual void savePresetAs (juce::String name, std::vector<juce::String> categories) = 0;
    virtual void deletePreset (Preset* preset) = 0;
    virtual void categoryFilterChanged (std::vector<juce::String> categories) = 0;
    virtual void searchTextChanged (juce::String text) = 0;
    virtual void favouritesChanged() = 0;
    virtual void randomiseParameters() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // The preset-name button closed the browser.
    virtual void presetBrowserClosed() = 0;
};
