/*
 * Checks the pure sizing arithmetic of the editor window, with no component created.
 * initialSizeFor picks the first window size from the design and an optional display width.
 * limitsFor gives the resize bounds. scaleFor turns a window height into the drawing units that
 * EditorTest later reads from UIScale once they are applied.
 */
#include "gui/editor/window/EditorSizing.h"
#include "gui/editor/design/IlvexDesign.h"

#include <gtest/gtest.h>

#include <optional>

TEST (EditorSizing, TheFirstWindowIsTheDesignSizeAtMostEightyPercentOfTheDisplay)
{
    const IlvexDesign design;
    struct Case
    {
        std::optional<float> displayWidth;
        float width, height;
        int windowWidth, windowHeight;
    };
    const Case cases[] {
        { std::nullopt, 1400.0f, 590.0f, 1400, 590 },
        { 2560.0f, 1400.0f, 590.0f, 1400, 590 },
        { 1750.0f, 1400.0f, 590.0f, 1400, 590 },
        { 1600.0f, 1280.0f, 539.42859f, 1280, 539 },
        { 1280.0f, 1024.0f, 431.54285f, 1024, 431 },
    };
    for (const auto& c : cases)
    {
        const auto size = EditorSizing::initialSizeFor (design, c.displayWidth);
        EXPECT_FLOAT_EQ (size.x, c.width) << c.displayWidth.value_or (0.0f);
        EXPECT_FLOAT_EQ (size.y, c.height) << c.displayWidth.value_or (0.0f);
        EXPECT_EQ ((int) size.x, c.windowWidth);
        EXPECT_EQ ((int) size.y, c.windowHeight);
    }

    const auto limits = EditorSizing::limitsFor (design);
    // The limits are half and 1.2 times the design size: 700 × 295 up to 1680 × 708.
    EXPECT_EQ (limits.minimumWidth, 700);
    EXPECT_EQ (limits.minimumHeight, 295);
    EXPECT_EQ (limits.maximumWidth, 1680);
    EXPECT_EQ (limits.maximumHeight, 708);
}

TEST (EditorSizing, DrawingUnitsOfAWindowFirstOpened590High)
{
    const auto full = EditorSizing::scaleFor (590.0f, true, true);
    EXPECT_FLOAT_EQ (full.initialHeight, 590.0f);
    EXPECT_FLOAT_EQ (full.currentHeight, 590.0f);
    // Every unit follows the height. Header, selector and keyboard take 57.36 + 40.97 + 81.94 =
    // 180.28 of 590, which leaves 409.72 / 590 = 0.6944 for content.
    EXPECT_FLOAT_EQ (full.lineUnit, 2.4583333f);
    EXPECT_FLOAT_EQ (full.fontUnit, 32.777779f);
    EXPECT_FLOAT_EQ (full.marginUnit, 3.6055555f);
    EXPECT_FLOAT_EQ (full.headerHeight, 57.361111f);
    EXPECT_FLOAT_EQ (full.pageSelectorHeight, 40.972221f);
    EXPECT_FLOAT_EQ (full.keyboardHeight, 81.944443f);
    EXPECT_FLOAT_EQ (full.contentFraction, 0.69444448f);

    // One page and no keyboard: the content takes what the header leaves.
    const auto bare = EditorSizing::scaleFor (590.0f, false, false);
    EXPECT_EQ (bare.pageSelectorHeight, 0.0f);
    EXPECT_EQ (bare.keyboardHeight, 0.0f);
    EXPECT_FLOAT_EQ (bare.contentFraction, (590.0f - 57.361111f) / 590.0f);

    // The header of the 1280-wide first window of a 1600-wide display.
    EXPECT_FLOAT_EQ (EditorSizing::scaleFor (539.42859f, true, true).headerHeight, 52.444447f);
}
