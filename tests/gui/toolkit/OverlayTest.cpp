/*
 * Tests Overlay's rule for closing on a click, its mapping from opacity to panel alpha, and its
 * painting. PanelOverlay narrows contentArea in resized, as a derived overlay would, so that
 * clicks can land outside the panel. A plain Overlay keeps contentArea equal to its own bounds.
 * The rendering test compares pixels with the panel colour at alpha 242 blended over white.
 */
#include "gui/toolkit/Overlay.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // An overlay with a smaller panel, as derived overlays lay theirs out.
    struct PanelOverlay : Overlay
    {
        // The panel spans x 50..149 and y 40..239. resized runs when setBounds gives the overlay
        // its size.
        void resized() override { contentArea = { 50, 40, 100, 200 }; }
    };
}

TEST (Overlay, ClicksOutsideThePanelHideItInsideAndOnItsLeftAndTopEdgesDoNot)
{
    struct Case { const char* where; juce::Point<float> point; bool staysVisible; };
    // Rectangle containment counts the left and top edges as inside and the right and bottom edges
    // as outside. That is why x 150 and y 240 close the overlay while x 149 and y 239 do not.
    const Case cases[] = {
        { "inside", { 100, 100 }, true },
        { "left edge", { 50, 100 }, true },
        { "top edge", { 100, 40 }, true },
        { "last pixel inside", { 149, 239 }, true },
        { "right edge", { 150, 100 }, false },
        { "bottom edge", { 100, 240 }, false },
        { "left of the panel", { 20, 100 }, false },
        { "below the panel", { 100, 280 }, false },
    };
    for (const auto& c : cases)
    {
        PanelOverlay overlay;
        overlay.setBounds (0, 0, 300, 300);
        overlay.setVisible (true);
        GuiTest::SyntheticMouse (overlay).click (c.point);
        EXPECT_EQ (overlay.isVisible(), c.staysVisible) << c.where;
    }
}

TEST (Overlay, WithoutASmallerPanelNoClickCanCloseIt)
{
    Overlay overlay;
    overlay.setBounds (0, 0, 300, 200);
    overlay.setVisible (true);
    // With no resized override, contentArea covers the whole overlay, so every point inside its
    // bounds is on the panel.
    EXPECT_EQ (overlay.contentArea, juce::Rectangle<int> (0, 0, 300, 200));
    GuiTest::SyntheticMouse mouse (overlay);
    for (auto point : { juce::Point<float> (0, 0), juce::Point<float> (299, 199), juce::Point<float> (150, 100) })
        mouse.click (point);
    EXPECT_TRUE (overlay.isVisible());
}

TEST (Overlay, PanelAlphaFollowsTheOpacity)
{
    struct Case { float opacity; int alpha; };
    // The cases fit opacity × 255 rounded: 0.85 gives 216.75, which becomes 217, and 0.95 gives
    // 242.25, which becomes 242. Values below 0 or above 1 clamp to 0 or 255, and NaN gives 0.
    for (const auto& c : { Case { 0.85f, 217 }, Case { 0.95f, 242 }, Case { 0.0f, 0 }, Case { -1.0f, 0 },
                           Case { 1.0f, 255 }, Case { 3.0f, 255 }, Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
    {
        Overlay overlay;
        overlay.opacity = c.opacity;
        EXPECT_EQ ((int) overlay.panelAlpha(), c.alpha) << c.opacity;
    }
}

TEST (Overlay, PaintsOnlyItsPanel)
{
    PanelOverlay overlay;
    overlay.opacity = 0.95f;
    overlay.setBounds (0, 0, 300, 300);
    const auto image = GuiTest::render (overlay, juce::Colours::white);
    GuiTest::writeSnapshot (image, "overlay-panel");
    // 242 is the alpha the previous test expects for opacity 0.95.
    const auto expected = juce::Colours::white.overlaidWith (juce::Colour (Overlay::panelColour).withAlpha ((juce::uint8) 242));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 100, 140), expected, 2)) << GuiTest::hex (GuiTest::pixel (image, 100, 140));
    EXPECT_EQ (GuiTest::pixel (image, 20, 20), juce::Colours::white);
    // x 200 lies right of the panel, so nothing is painted over the overlay outside contentArea.
    EXPECT_EQ (GuiTest::pixel (image, 200, 140), juce::Colours::white);
    // The panel's top-left corner is rounded, so its corner pixel stays close to the white
    // background.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 50, 40), juce::Colours::white, 10)) << "rounded corner of size 3";
    // Halfway down the left edge the panel is straight, so this pixel already has the full panel
    // colour.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 50, 140), expected, 2)) << "straight left edge";
}
