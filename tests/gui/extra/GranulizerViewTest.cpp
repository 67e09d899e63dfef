/*
 * Tests the granulizer view's pieces. projectGrainSpace maps a grain position into view
 * coordinates. GrainsComponent's alphaOf and widthOf derive fade and thickness from a Grain. The
 * container's test covers its grid, its frame, drawing grains and rebuilding the grid after a
 * resize.
 */
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/GranulizerViewContainer.h"
#include "gui/toolkit/UIScale.h"

#include <gtest/gtest.h>

#include <limits>

// The cases fit x' = w/2 × (1 + x/d) and y' = h/2 × (1 - y/d). For example, (0, -4, 14) gives 50 +
// 50 × 4/14 ≈ 64.29. A zero or NaN distance gives the off-view point (-1, -1).
TEST (GranulizerPerspective, PointsOfSpaceOnTheView)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float x, y, distance;
        juce::Point<float> expected;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f, { 100.0f, 50.0f } },
        { 1.0f, 1.0f, 1.0f, { 200.0f, 0.0f } },
        { 0.0f, -4.0f, 14.0f, { 100.0f, 100.0f * 0.64285713f } }, // far end of the grid
        { 1.0f, 0.0f, 0.0f, { -1.0f, -1.0f } },
        { nan, 0.0f, 1.0f, { -1.0f, -1.0f } },
    };
    for (const auto& c : cases)
    {
        const auto p = projectGrainSpace (c.x, c.y, c.distance, 200.0f, 100.0f);
        EXPECT_NEAR (p.x, c.expected.x, 1.0e-3f) << c.x << " " << c.y << " " << c.distance;
        EXPECT_NEAR (p.y, c.expected.y, 1.0e-3f) << c.x << " " << c.y << " " << c.distance;
    }
}

TEST (GrainsComponent, GrainsFadeWithDistanceAndSwellOverTheirLife)
{
    ScopedEditorScale scale (590.0f);
    // Full grain width is twice three scaled line thicknesses.
    const float full = getScaledLineThickness() * 2.0f * 3.0f;
    struct Case
    {
        float depth, progress, fade, length;
        float alpha, width;
    };
    // Alpha falls linearly from 1 at depth 0 to 0 at depth 100000, so 50000 gives 0.5 and 200000
    // stays clamped at 0. With fade 1, the width ramps over the first and last 1/22 of the grain's
    // life.
    const Case cases[] = {
        { 0.0f, 0.5f, 0.0f, 500.0f, 1.0f, full },      // near and in mid-life
        { 100000.0f, 0.5f, 0.0f, 500.0f, 0.0f, full }, // distance 10.1: gone
        { 50000.0f, 0.5f, 0.0f, 500.0f, 0.5f, full },
        { 200000.0f, 0.5f, 0.0f, 500.0f, 0.0f, full },
        { 0.0f, 0.0f, 1.0f, 2000.0f, 1.0f, 0.0f }, // start: no width
        { 0.0f, 1.0f, 1.0f, 2000.0f, 1.0f, 0.0f }, // end: no width
        { 0.0f, 0.5f, 1.0f, 2000.0f, 1.0f, full },
        { 0.0f, 1.0f / 44.0f, 1.0f, 2000.0f, 1.0f, full * 0.5f }, // halfway up the edge of 1/22
    };
    for (const auto& c : cases)
    {
        Grain grain;
        grain.depth = c.depth;
        grain.progress = c.progress;
        grain.fade = c.fade;
        grain.length = c.length;
        EXPECT_NEAR (GrainsComponent::alphaOf (grain), c.alpha, 1.0e-5f) << c.depth;
        EXPECT_NEAR (GrainsComponent::widthOf (grain), c.width, 1.0e-4f) << c.progress << " " << c.fade;
    }
}

// grainsView must not be opaque, so the background grid behind it stays visible. Both share one
// area that starts below the label and the top margin.
TEST (GranulizerViewContainer, GridFrameAndGrains)
{
    ScopedEditorScale scale (590.0f);
    GranulizerViewContainer container (nullptr, "GRAINS");
    container.setBounds (0, 0, 320, 200);
    EXPECT_FALSE (container.grainsView.isOpaque());
    EXPECT_FALSE (container.refreshOnTimer);
    const auto area = container.grainsView.getBounds();
    EXPECT_EQ (container.background.getBounds(), area);
    EXPECT_EQ (area.getY(), (int) (container.currentLabelHeight + container.getTopMargin()));

    // Without grains: the grid and the white frame only.
    auto image = GuiTest::render (container);
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, area.getX(), area.getCentreY()), juce::Colours::white, 8));
    const auto inside = area.reduced (4);
    // Grid lines are counted as bluish pixels and grain pixels as strong red. Sampling inset by 4
    // keeps the frame out of both counts.
    const int gridPixels = GuiTest::countPixels (image, inside, [] (juce::Colour c) { return c.getBlue() > 0x40 && c.getRed() < 0x30; });
    EXPECT_GT (gridPixels, 50);
    EXPECT_EQ (GuiTest::countPixels (image, inside, [] (juce::Colour c) { return c.getRed() > 0xc0 && c.getGreen() < 0x90; }), 0);

    // A near red grain in mid-life shows; the grid stays.
    Grain grain;
    grain.depth = 5000.0f;
    grain.length = 3000.0f;
    grain.x = 0.0f;
    grain.height = 0.5f;
    grain.thickness = 1.0f;
    grain.progress = 0.5f;
    grain.towards = true;
    container.grainsView.grains.push_back (grain);
    // Only the first grain, with the default colour index, should add red pixels.
    grain.colourIndex = 7; // no such colour: not drawn
    container.grainsView.grains.push_back (grain);
    image = GuiTest::render (container);
    GuiTest::writeSnapshot (image, "granulizer-view");
    EXPECT_GT (GuiTest::countPixels (image, inside, [] (juce::Colour c) { return c.getRed() > 0xc0 && c.getGreen() < 0x90; }), 10);

    // A new size rebuilds the grid for it on the next paint.
    container.setBounds (0, 0, 640, 400);
    // Resizing clears the grid path, and the next paint rebuilds it for the new height.
    EXPECT_TRUE (container.background.gridPath.isEmpty());
    GuiTest::render (container);
    // The near ends of the lines into the distance lie 20.5 heights down, far below the view.
    EXPECT_NEAR (container.background.gridPath.getBounds().getBottom(), 20.5f * (float) container.background.getHeight(), 1.0f);
}
