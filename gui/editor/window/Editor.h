#pragma once

#include "gui/editor/design/PluginDesign.h"
#include "gui/editor/header/PluginHeader.h"
#include "gui/editor/header/PluginHeaderDelegate.h"
#include "gui/editor/window/EditorRules.h"
#include "gui/toolkit/ContainerBuilder.h"
#include "gui/toolkit/ControlEditorOverlay.h"
#include "gui/toolkit/PageSelector.h"
#include "gui/toolkit/UIContainer.h"
#include "gui/toolkit/UIScale.h"

#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class PresetBrowserActions;

// The plug-in's editor window, built from a layout description: the header, the page
// selector, the pages with one container per described parameter, the value-entry overlay and
// the preset browser. It keeps the window within the design's scale limits at a fixed aspect
// ratio, keeps its own drawing units (UIScale), and on a 16 ms timer keeps the header, the
// containers and the dimming and switching rules current. The window size and the page shown
// live in the processor, so a reopened editor looks as the last one did.
//
// Parameter changes arrive on whichever thread made them and only store rule values; every
// other operation runs on the message thread. The editor listens to the parameters from its
// first timer tick, when the whole object, derived parts included, is built, until
// stopListening: every derived editor calls stopListening first in its destructor, so no call
// reaches a part already destroyed, nor dispatches through the object while its destructors
// change its type.
class Editor : public juce::AudioProcessorEditor,
               public juce::AudioProcessorValueTreeState::Listener,
               public PluginHeaderDelegate,
               public UIContainerDelegate,
               public PageSelectorDelegate,
               public juce::Timer
{
public:
    // The editor owns the design; the builder serves the construction only.
    Editor (PluginProcessor&, std::unique_ptr<PluginDesign>, std::unique_ptr<ContainerBuilder>);
    ~Editor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Any thread: stores the value of every rule that watches the parameter.
    void parameterChanged (const juce::String& identifier, float value) override;

    // Every rule reads its parameter's current value, then all rules are applied.
    void updateRulesFromParameters();
    // Applies the rules whose values changed since they were last applied.
    void applyRules();
    // The filtered preset list into the header and the browser, the selected preset shown.
    void refreshPresetList();

    // The container of a parameter, or null.
    UIContainer* getContainer (int parameterId) const noexcept;
    // The page shown (the processor keeps it for the next editor).
    int getCurrentPage() const noexcept { return pluginProcessor.currentPage; }

    // PluginHeaderDelegate
    void directorySelected (PresetDirectory* directory) override;
    void presetSelected (Preset* preset) override;
    void savePreset (Preset* preset) override;
    void savePresetAs (juce::String name, std::vector<juce::String> categories) override;
    void deletePreset (Preset* preset) override;
    void categoryFilterChanged (std::vector<juce::String> categories) override;
    void searchTextChanged (juce::String text) override;
    void favouritesChanged() override;
    void randomiseParameters() override;
    void undo() override;
    void redo() override;
    void presetBrowserClosed() override;

    // UIContainerDelegate
    void showControlEditor (std::vector<ControlEditorEntry> entries) override;
    // PageSelectorDelegate
    void pageSelected (int pageIndex) override;

    PluginProcessor& pluginProcessor;
    std::unique_ptr<PluginDesign> design;
    // Null for a processor without a preset library: the header then shows no presets.
    PresetManager* const presetManager;
    PluginHeader* header = nullptr; // owned by the design
    std::unique_ptr<ControlEditorOverlay> controlEditorOverlay;
    std::unique_ptr<PageSelector> pageSelector;
    EditorRules::ContainerMap containers;

protected:
    // Removes the parameter listeners and waits for a call in progress on another thread.
    void stopListening();
    // Called on the tick that starts the listening, after the rules read every value again:
    // a derived editor re-reads what a change made before then could have left stale.
    virtual void listeningStarted() {}

    // The main display's usable width, if the desktop reports one.
    static std::optional<float> mainDisplayWidth();

    // This editor's drawing units, put back in place before it lays out, paints or refreshes
    // (another editor in the process may have written its own meanwhile).
    UIScale::Values scale;
    bool constructed = false;

private:
    void mapIdentifiers();
    void startListening();
    void buildContainers (ContainerBuilder&);
    void placeContainer (int id, UIContainer&);
    void colourDestinationMenus (const std::vector<Parameter*>& destinationParameters);
    void showPage (int pageIndex);
    void chooseWindowSize();
    void refreshContainerStyles();

    // Complete before the first listener is added; never changed afterwards.
    std::unordered_map<juce::String, int> idsByIdentifier;
    bool listening = false;
    std::unique_ptr<EditorRules> rules;
    std::unique_ptr<PresetBrowserActions> presetActions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
