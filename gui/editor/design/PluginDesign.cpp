/*
 * Holds the size and scale limits a derived design passes in, and assembles the header, pages and
 * control descriptions from the derived design's overrides in build.
 */
#include "gui/editor/design/PluginDesign.h"

#include "gui/editor/header/PluginHeader.h"

PluginDesign::PluginDesign (int width_, int height_, float minScale_, float maxScale_)
    : width (width_), height (height_), minScale (minScale_), maxScale (maxScale_)
{
}

PluginDesign::~PluginDesign() = default;

juce::Colour PluginDesign::getColourForName (const std::string& name) const
{
    // Only the exact name "None" gets the first colour; any other name, including an empty one,
    // gets the second.
    return name == "None" ? juce::Colour (0xff1d1d1d) : juce::Colour (0xffeee2df);
}

// Done here rather than in the constructor because virtual calls made during construction would
// not reach the derived design's overrides.
void PluginDesign::build (const std::string& productIdentifier)
{
    // The header is made first, from the preset categories and pack-info flag, then the pages and
    // control descriptions.
    header = std::make_unique<PluginHeader> (getPresetCategories(), showsPackInfo(), productIdentifier);
    pages = createPages();
    controlDescriptions = createControlDescriptions();
}
