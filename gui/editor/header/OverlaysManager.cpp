/*
 * Owns the preset browser and switches the header's overlays so at most one is visible. The
 * browser is made first, then listed as the only overlay, then given the header's delegate.
 */
#include "gui/editor/header/OverlaysManager.h"

OverlaysManager::OverlaysManager (PresetBrowserDelegate* browserDelegate, std::vector<juce::String> categoryNames,
                                  bool showsPackInfo)
    : presetBrowser (std::make_unique<PresetBrowser> (std::move (categoryNames), showsPackInfo)),
      overlays { presetBrowser.get() }
{
    presetBrowser->delegate = browserDelegate;
}

bool OverlaysManager::togglePresetBrowser()
{
    const bool browserWasHidden = ! presetBrowser->isVisible();
    // With the browser hidden, this shows it and hides the rest; with it shown, every overlay
    // including the browser ends hidden.
    for (auto* overlay : overlays)
        overlay->setVisible (overlay == presetBrowser.get() && browserWasHidden);
    return presetBrowser->isVisible();
}
