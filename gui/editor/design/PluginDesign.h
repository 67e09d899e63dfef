#pragma once

#include "gui/editor/design/ControlDescription.h"
#include "gui/editor/design/LayoutRules.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <vector>

class Page;
class PluginHeader;

// The base of every layout description: the pages with their sections, one control
// description per parameter, the dimming and switching rules, the design size and scale
// limits, the refresh rate and the preset categories. The editor owns the design; the
// derived design owns its pages, sections and rules, and the editor only reads and writes
// the rules' state.
class PluginDesign
{
public:
    PluginDesign (int width, int height, float minScale, float maxScale);
    virtual ~PluginDesign();

    PluginDesign (const PluginDesign&) = delete;
    PluginDesign& operator= (const PluginDesign&) = delete;

    // The same rule objects on every call: they carry the editor's state between calls.
    virtual std::vector<DimRule*> getDimRules() { return {}; }
    virtual std::vector<SwitchRule*> getSwitchRules() { return {}; }

    // The colour of a modulation-destination entry that names no parameter.
    virtual juce::Colour getColourForName (const std::string& name) const;
    virtual int getFrameRate() const { return 60; }
    virtual std::vector<Page*> createPages() = 0;
    virtual ControlDescriptionMap createControlDescriptions() const = 0;
    virtual std::vector<juce::String> getPresetCategories() const { return {}; }
    virtual bool showsPackInfo() const { return false; }

    // Called once by the editor: makes the header (its preset browser shows the design's
    // categories; `productIdentifier` ends the update page's address) and fills in the pages
    // and the control descriptions.
    void build (const std::string& productIdentifier);

    std::unique_ptr<PluginHeader> header;
    std::vector<Page*> pages; // owned by the derived design
    ControlDescriptionMap controlDescriptions;
    const int width;
    const int height;
    const float minScale;
    const float maxScale;
};
