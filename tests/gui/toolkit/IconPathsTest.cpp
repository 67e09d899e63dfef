/*
 * Checks the icon classes' createPath geometry against worked points, mostly in a 100×100 box. The
 * tests also check that the box origin has no effect, how each axis scales in a wide box, and that
 * all five icons render side by side into a snapshot strip. elementsOf and subPathCount come from
 * the shared test support, and expectElements compares path prefixes element by element.
 */
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/IconPaths.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using E = PathElement;

    // Asserts at least count elements, then compares each element's kind and, except for close
    // elements, which carry no point, its coordinates to within 1e-3.
    void expectElements (const juce::Path& path, const std::vector<PathElement>& expected, size_t count)
    {
        const auto actual = elementsOf (path);
        ASSERT_GE (actual.size(), count);
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ (actual[i].kind, expected[i].kind) << i;
            if (expected[i].kind != E::close)
            {
                EXPECT_NEAR (actual[i].point.x, expected[i].point.x, 1.0e-3f) << i;
                EXPECT_NEAR (actual[i].point.y, expected[i].point.y, 1.0e-3f) << i;
            }
        }
    }

    // One fresh instance of each of the five icons, in the order they appear in the snapshot
    // strip.
    std::vector<std::unique_ptr<IconPath>> allIcons()
    {
        std::vector<std::unique_ptr<IconPath>> icons;
        icons.push_back (std::make_unique<UndoPath>());
        icons.push_back (std::make_unique<DicePath>());
        icons.push_back (std::make_unique<WebUrlPath>());
        icons.push_back (std::make_unique<PresetPackPath>());
        icons.push_back (std::make_unique<StarPath>());
        return icons;
    }
}

TEST (IconPaths, UndoArrowWorkedPoints)
{
    const auto path = UndoPath().createPath (0, 0, 100, 100);
    // A closed arrowhead triangle, then a new sub-path for the shaft from (30, 30) to (50, 30).
    const std::vector<PathElement> expected = {
        { E::start, { 30, 30 } }, { E::line, { 42, 24 } }, { E::line, { 42, 36 } }, { E::close, {} },
        { E::start, { 30, 30 } }, { E::line, { 50, 30 } },
    };
    expectElements (path, expected, expected.size());
    const auto elements = elementsOf (path);
    // The path ends at (36, 70) after the bend.
    EXPECT_NEAR (elements.back().point.x, 36.0f, 1.0e-3f);
    EXPECT_NEAR (elements.back().point.y, 70.0f, 1.0e-3f);
    // The bend continues the shaft's sub-path, leaving the arrowhead and the shaft as the only
    // two.
    EXPECT_EQ (subPathCount (path), 2) << "the bend joins the shaft";
    // The bend is the right half of a circle of radius 20 about (50, 50).
    EXPECT_NEAR (path.getBounds().getRight(), 70.0f, 0.05f);
}

TEST (IconPaths, DiceWorkedPoints)
{
    const auto path = DicePath().createPath (0, 0, 100, 100);
    // An outline and five pips, six sub-paths in all.
    EXPECT_EQ (subPathCount (path), 6);
    const auto bounds = path.getBounds();
    EXPECT_NEAR (bounds.getX(), 18.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getY(), 18.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getWidth(), 64.0f, 1.0e-3f);
    std::vector<juce::Point<float>> pipCentres;
    for (const auto& element : elementsOf (path))
        if (element.kind == E::start)
            pipCentres.push_back (element.point);
    ASSERT_EQ (pipCentres.size(), 6u);
    const juce::Point<float> expected[] = { { 50, 50 }, { 34, 34 }, { 34, 66 }, { 66, 34 }, { 66, 66 } };
    // Index 0 is skipped because it is the outline's start; the pips are the centre plus the four
    // points 16 units off it along both axes.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (pipCentres[i + 1], expected[i]) << i;
}

TEST (IconPaths, WebLinkAndPackFolderWorkedPoints)
{
    // Two open sub-paths: a box with a gap in its top-right edge, and an arrow from the centre to
    // the top-right corner.
    expectElements (WebUrlPath().createPath (0, 0, 40, 40),
                    { { E::start, { 20, 6 } }, { E::line, { 6, 6 } }, { E::line, { 6, 34 } }, { E::line, { 34, 34 } }, { E::line, { 34, 20 } },
                      { E::start, { 20, 20 } }, { E::line, { 34, 6 } }, { E::line, { 25, 6 } }, { E::line, { 34, 6 } }, { E::line, { 34, 15 } } },
                    10);
    EXPECT_EQ (elementsOf (WebUrlPath().createPath (0, 0, 40, 40)).size(), 10u) << "two open sub-paths";

    const auto pack = PresetPackPath().createPath (0, 0, 100, 100);
    // A single closed folder outline, with the tab step at x = 50 between y = 25 and y = 33.
    expectElements (pack,
                    { { E::start, { 18, 25 } }, { E::line, { 18, 75 } }, { E::line, { 82, 75 } }, { E::line, { 82, 33 } },
                      { E::line, { 50, 33 } }, { E::line, { 50, 25 } }, { E::close, {} } },
                    7);
    EXPECT_EQ (elementsOf (pack).size(), 7u);
}

TEST (IconPaths, StarSitsInTheLeftSquareOfAWideBox)
{
    const auto path = StarPath().createPath (0, 0, 300, 100);
    const auto elements = elementsOf (path);
    // Ten points and one close element.
    ASSERT_EQ (elements.size(), 11u);
    EXPECT_NEAR (elements[0].point.x, 50.0f, 1.0e-3f);
    EXPECT_NEAR (elements[0].point.y, 15.0f, 1.0e-3f) << "the first point straight above the centre";
    EXPECT_EQ (elements.back().kind, E::close);
    // In a 300×100 box the star sits in the left 100×100 square, centred at x = 50.
    EXPECT_NEAR (path.getBounds().getCentreX(), 50.0f, 0.5f);
}

TEST (IconPaths, TheBoxOriginIsIgnoredAndEachAxisScales)
{
    for (const auto& icon : allIcons())
        EXPECT_EQ (icon->createPath (10, 20, 100, 100).toString(), icon->createPath (0, 0, 100, 100).toString());

    // Undo and dice: horizontal centre from the width, every size from the height.
    EXPECT_NEAR (DicePath().createPath (0, 0, 200, 100).getBounds().getCentreX(), 100.0f, 1.0e-3f);
    // In a 200×100 box the dice width stays at 64, taken from the height, while the folder width
    // grows to 128, taken from the width.
    EXPECT_NEAR (DicePath().createPath (0, 0, 200, 100).getBounds().getWidth(), 64.0f, 1.0e-3f);
    EXPECT_NEAR (PresetPackPath().createPath (0, 0, 200, 100).getBounds().getWidth(), 128.0f, 1.0e-3f);
}

TEST (IconPaths, Snapshots)
{
    juce::Image image (juce::Image::ARGB, 250, 50, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (GuiTest::background);
    g.setColour (juce::Colours::white);
    int x = 0;
    // Each icon is stroked into its own 50 px slot along the strip.
    for (const auto& icon : allIcons())
    {
        g.strokePath (icon->createPath (0, 0, 50, 50), juce::PathStrokeType (1.5f), juce::AffineTransform::translation ((float) x, 0.0f));
        x += 50;
    }
    GuiTest::writeSnapshot (image, "icon-paths");
}
