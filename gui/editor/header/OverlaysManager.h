#pragma once

#include "gui/editor/browser/PresetBrowser.h"

#include <memory>
#include <vector>

// The header's overlays, of which at most one is shown at a time. This instrument has one: the
// preset browser, which lives as long as the manager.
class OverlaysManager
{
public:
    OverlaysManager (PresetBrowserDelegate* browserDelegate, std::vector<juce::String> categoryNames, bool showsPackInfo);
    virtual ~OverlaysManager() = default;

    // Shows the preset browser when it is hidden and hides it when it is shown; every other
    // overlay is hidden. Returns whether the browser is now shown.
    bool togglePresetBrowser();

    const std::unique_ptr<PresetBrowser> presetBrowser;
    // Every overlay the header switches between; not owning.
    const std::vector<Overlay*> overlays;
};
