#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the instrument's editor shows the controls the host tests click, in the editor's
// coordinates at its full size. The host tests cannot reach into the plug-in's components,
// so the editor suite checks that each point lies on its control.
namespace EditorLandmarks
{
    inline constexpr int width = 1400;
    inline constexpr int height = 590;

    // The six tabs share the width under the header.
    inline juce::Point<int> pageTab (int page) { return { 1 + 233 * page + 116, 77 }; }
    inline const juce::Point<int> presetName { 698, 28 };
    inline const juce::Point<int> undo { 1000, 28 };
    // The Volume knob of the first page.
    inline const juce::Point<int> volumeKnob { 64, 456 };
    // The lower half of middle C's key, below the black keys.
    inline const juce::Point<int> keyC4 { 691, 572 };
    // The preset list of the open browser: the row at a place among the rows it shows.
    inline juce::Point<int> visiblePresetRow (int place) { return { 1000, 107 + 40 * place + 20 }; }
}
