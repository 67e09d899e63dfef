#pragma once

#include "gui/toolkit/UIScale.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

class PluginDesign;

// The window sizes of an editor and the drawing units derived from them.
namespace EditorSizing
{
    struct Limits
    {
        int minimumWidth = 0;
        int minimumHeight = 0;
        int maximumWidth = 0;
        int maximumHeight = 0;
    };

    // The design size times its smallest and largest scale, truncated.
    Limits limitsFor (const PluginDesign&);

    // The first window of an editor: the design size, narrowed to 80 % of the main display's
    // usable width when that is less, at the design's aspect ratio. Without a display the
    // design size.
    juce::Point<float> initialSizeFor (const PluginDesign&, std::optional<float> displayWidth);

    // The units every drawn size derives from, for a window first opened `initialHeight` high;
    // the current height is the initial one.
    UIScale::Values scaleFor (float initialHeight, bool hasPageSelector, bool hasKeyboard);
}
