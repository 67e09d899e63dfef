#pragma once

#include <juce_graphics/juce_graphics.h>

// The small icons a toggle draws in place of its text ("sin", "lowpass", "forward", ...).
// Pure geometry: a path to stroke and the triangles and circles to fill, for an icon box of
// boxWidth x boxHeight starting at the origin.
struct ButtonIcon
{
    juce::Path stroke;
    juce::Path fill;
    bool known = false;

    static ButtonIcon create (const juce::String& name, float boxWidth, float boxHeight, float lineThickness);
};
