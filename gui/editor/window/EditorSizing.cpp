/*
 * Derives an editor's window limits, its first size and its drawing units from the design. Every
 * unit is a fixed multiple of initialHeight / 360, so all drawn sizes scale together with the
 * first window height.
 */
#include "gui/editor/window/EditorSizing.h"

#include "gui/editor/design/PluginDesign.h"

#include <algorithm>

namespace EditorSizing
{
    // For example, a width of 900 with a minScale of 0.75 gives a minimum width of 675, and any
    // fraction is dropped.
    Limits limitsFor (const PluginDesign& design)
    {
        const auto w = (float) design.width;
        const auto h = (float) design.height;
        return { (int) (w * design.minScale), (int) (h * design.minScale),
                 (int) (w * design.maxScale), (int) (h * design.maxScale) };
    }

    // For example, a 1000 by 600 design on a display 1000 wide is narrowed to 800, since 0.8 ×
    // 1000 is less than 1000, and the height becomes 600 × 800 / 1000 = 480.
    juce::Point<float> initialSizeFor (const PluginDesign& design, std::optional<float> displayWidth)
    {
        const auto w = (float) design.width;
        auto width = w;
        if (displayWidth.has_value())
            width = std::min (w, 0.8f * *displayWidth);
        return { width, (float) design.height * width / w };
    }

    UIScale::Values scaleFor (float initialHeight, bool hasPageSelector, bool hasKeyboard)
    {
        const float unit = initialHeight / 360.0f;
        UIScale::Values values;
        values.initialHeight = initialHeight;
        values.currentHeight = initialHeight;
        values.lineUnit = 1.5f * unit;
        values.fontUnit = 20.0f * unit;
        values.marginUnit = 2.2f * unit;
        values.headerHeight = 35.0f * unit;
        values.pageSelectorHeight = hasPageSelector ? 25.0f * unit : 0.0f;
        values.keyboardHeight = hasKeyboard ? 50.0f * unit : 0.0f;
        // For example, an initialHeight of 720 gives a unit of 2, a header of 70, a selector of 50
        // and a keyboard of 100, so contentFraction is (720 − 220) / 720 ≈ 0.694.
        values.contentFraction = (initialHeight - values.headerHeight - values.pageSelectorHeight - values.keyboardHeight)
                                 / initialHeight;
        return values;
    }
}
