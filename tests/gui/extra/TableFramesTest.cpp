/*
 * Checks the geometry behind table frames: how a position from 0 to 1 picks two neighbouring
 * frames, a blend fraction and a depth; where stacked frames sit; and how addCurve and point turn
 * samples into path points. Each test calls the static TableFrames functions directly, builds its
 * tables with TableTestFrames and reads the resulting paths back through elementsOf.
 */
#include "gui/extra/TableFrames.h"

#include "tests/gui/extra/TableTestFrames.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Samples per frame; a table of k frames holds k * n floats, so the sizes here are counted in
    // n.
    constexpr int n = TableFrames::pointsPerFrame;
}

TEST (TableFrames, PositionsSelectFramesAndDepths)
{
    struct Case
    {
        int frames;
        float position;
        int first, second;
        float fraction, depth;
    };
    // The position scales by frames - 1: with 8 frames, 0.5 gives 3.5, so frames 3 and 4 are
    // blended half and half; with 5 frames, 0.25 gives exactly 1, so frame 1 is taken with
    // fraction 0. Depth falls from 1 at the first frame to 0 at the last, and positions outside
    // 0..1 are clamped. With one frame or none, depth is 0.5.
    for (const auto& c : { Case { 1, 0.7f, 0, 0, 0.0f, 0.5f }, Case { 2, 0.5f, 0, 1, 0.5f, 0.5f }, Case { 2, 1.0f, 1, 1, 0.0f, 0.0f },
                           Case { 8, 0.0f, 0, 0, 0.0f, 1.0f }, Case { 8, 0.5f, 3, 4, 0.5f, 0.5f }, Case { 5, 0.25f, 1, 1, 0.0f, 0.75f },
                           Case { 5, 1.7f, 4, 4, 0.0f, 0.0f }, Case { 5, -3.0f, 0, 0, 0.0f, 1.0f }, Case { 0, 0.5f, 0, 0, 0.0f, 0.5f } })
    {
        const auto s = TableFrames::select (c.frames, c.position);
        EXPECT_EQ (s.first, c.first) << c.frames << " frames at " << c.position;
        EXPECT_EQ (s.second, c.second) << c.frames << " frames at " << c.position;
        EXPECT_NEAR (s.fraction, c.fraction, 1.0e-6f) << c.frames << " frames at " << c.position;
        EXPECT_NEAR (s.depth, c.depth, 1.0e-6f) << c.frames << " frames at " << c.position;
    }
    // A NaN position must still select a valid frame, the first.
    const auto notANumber = TableFrames::select (4, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (notANumber.first, 0);
    EXPECT_EQ (notANumber.second, 0);
}

TEST (TableFrames, StacksReachTheLastFrame)
{
    EXPECT_EQ (TableFrames::stackPositions (1), (std::vector<float> { 0.0f }));
    EXPECT_EQ (TableFrames::stackPositions (5), (std::vector<float> { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }));
    const auto six = TableFrames::stackPositions (6);
    ASSERT_EQ (six.size(), 6u);
    for (size_t i = 0; i < six.size(); ++i)
        EXPECT_NEAR (six[i], 0.2f * (float) i, 1.0e-6f);
    // This compare is exact, so the last stack position is 1.0 itself and the top of the stack is
    // the last frame.
    EXPECT_EQ (six.back(), 1.0f);
}

TEST (TableFrames, TheCurveBetweenTwoFramesIsTheirAverage)
{
    const TableFrames::Layout flat { 400.0f, 100.0f, 1, false };
    const auto samples = TableTestFrames::constant ({ -0.5f, 1.0f });
    juce::Path path;
    // Half way between the constant frames -0.5 and 1.0, the blended value is 0.25, so every y is
    // 100 * (0.5 - 0.45 * 0.25) = 38.75 and the curve is flat.
    TableFrames::addCurve (path, samples, 0.5f, flat);
    const auto elements = elementsOf (path);
    // There is one path element per sample, a start followed by line points, and in this 400-wide
    // layout point j lies at x = j.
    ASSERT_EQ (elements.size(), (size_t) n);
    EXPECT_EQ (elements.front().kind, PathElement::start);
    for (size_t j = 0; j < elements.size(); ++j)
    {
        EXPECT_NEAR (elements[j].point.x, (float) j, 1.0e-3f);
        EXPECT_NEAR (elements[j].point.y, 100.0f * (0.5f - 0.45f * 0.25f), 1.0e-3f) << j;
    }
}

TEST (TableFrames, StackedCurvesRunFromTheBottomToTheTop)
{
    // Five frames shown: baselines at (5 m + 1) / 7 of the height, amplitude 0.38 / 5.
    const TableFrames::Layout stack { 400.0f, 700.0f, 5, true };
    const auto samples = TableTestFrames::constant ({ 0.0f, 0.0f, 1.0f });
    struct Case
    {
        float position, y;
    };
    // Position 0 draws the first frame, value 0, on the lowest baseline at 6 / 7 * 700 = 600.
    // Position 1 draws the last frame, value 1, 700 * 0.38 / 5 above its baseline at 100. Position
    // 0.5 lands on frame 1, value 0, at 3.5 / 7 * 700 = 350.
    for (const auto& c : { Case { 0.0f, 600.0f }, Case { 1.0f, 100.0f - 700.0f * 0.38f / 5.0f }, Case { 0.5f, 350.0f } })
    {
        juce::Path path;
        TableFrames::addCurve (path, samples, c.position, stack);
        EXPECT_NEAR (path.getBounds().getCentreY(), c.y, 1.0e-2f) << c.position;
    }
    // In a stack of one frame, a zero value lies on the middle baseline: 1.5 / 3 of a height of
    // 100, so 50.
    EXPECT_NEAR (TableFrames::point ({ 100.0f, 100.0f, 1, true }, 0.5f, 0.0f, 0.5f).y, 100.0f * 1.5f / 3.0f, 1.0e-4f) << "one frame, drawn once in the middle";
}

TEST (TableFrames, AnEmptyOrPartialTableAddsNoPartFrame)
{
    const TableFrames::Layout flat { 400.0f, 100.0f, 1, false };
    juce::Path path;
    TableFrames::addCurve (path, {}, 0.5f, flat);
    EXPECT_TRUE (path.isEmpty());
    // The path was left empty by the call with no samples, so the element count checked below
    // comes from this call alone.
    std::vector<float> partial (n + n / 2, 0.25f);
    TableFrames::addCurve (path, partial, 1.0f, flat);
    EXPECT_EQ (elementsOf (path).size(), (size_t) n) << "the half frame at the end is not read";
}
