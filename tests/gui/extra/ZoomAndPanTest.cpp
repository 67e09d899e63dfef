/*
 * Tests updateZoom, which takes the previous offset and zoom plus the press and current pointer
 * points, both given as fractions of the view's size, and returns a ZoomStep with the new zoom,
 * offset, anchor and visible range. Vertical movement scales the zoom and horizontal movement
 * pans. The random test feeds each result back in as the next call's state, so the range rules
 * must hold across any chain of gestures.
 */
#include "gui/extra/ZoomAndPanView.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
    // Shared by every test: zoom is clamped to 1..maximumZoom, and sensitivity scales the vertical
    // drag into a zoom factor.
    constexpr float maximumZoom = 10.0f, sensitivity = 3.0f;

    // Fixes the last two arguments of updateZoom so that each case only states the gesture and the
    // prior state.
    ZoomStep step (float offset, float zoom, juce::Point<float> press, juce::Point<float> current)
    {
        return updateZoom (offset, zoom, press, current, maximumZoom, sensitivity);
    }
}

TEST (UpdateZoom, VerticalDragsZoomWithinOneToTen)
{
    struct Case
    {
        float zoomBefore;
        float fromY, toY;
        float expectedZoom;
        const char* name;
    };
    // The expected zooms follow zoomBefore × (1 + sensitivity × (toY − fromY)), clamped to 1..10.
    // For example, 2 × (1 + 3 × 0.1) = 2.6, 3 × 4 = 12 clamps to 10, and 4 × (1 − 3) is negative
    // and clamps to 1.
    const Case cases[] = {
        { 1.0f, 0.0f, 1.0f, 4.0f, "a full-height drag down multiplies by 4" },
        { 2.0f, 0.0f, 1.0f, 8.0f, "from zoom 2" },
        { 3.0f, 0.0f, 1.0f, 10.0f, "held at the maximum" },
        { 4.0f, 1.0f, 0.0f, 1.0f, "dragging up held at 1" },
        { 2.0f, 0.5f, 0.6f, 2.6f, "a tenth of the height" },
        { 5.0f, 0.3f, 0.3f, 5.0f, "no vertical movement" },
    };
    for (const auto& c : cases)
    {
        const auto s = step (0.0f, c.zoomBefore, { 0.0f, c.fromY }, { 0.0f, c.toY });
        EXPECT_NEAR (s.zoom, c.expectedZoom, 1.0e-5f) << c.name;
    }
}

TEST (UpdateZoom, ThePointUnderThePressFollowsThePointer)
{
    // Zoom in around the middle: the sound's middle stays under the pointer.
    auto s = step (0.0f, 1.0f, { 0.5f, 0.0f }, { 0.5f, 0.25f });
    EXPECT_FLOAT_EQ (s.zoom, 1.75f);
    EXPECT_FLOAT_EQ (s.anchor, 0.5f);
    // The content position under the press, (0.5 − offset) / zoom, stays at 0.5. With zoom 1.75
    // this puts the offset at 0.5 − 0.875 = −0.375.
    EXPECT_FLOAT_EQ ((0.5f - s.offset) / s.zoom, 0.5f);
    EXPECT_FLOAT_EQ (s.visibleStart, -s.offset / s.zoom);
    EXPECT_FLOAT_EQ (s.visibleEnd, (1.0f - s.offset) / s.zoom);

    // Zoomed in, a horizontal drag pans by the pointer's movement.
    s = step (-1.0f, 4.0f, { 0.5f, 0.5f }, { 0.6f, 0.5f });
    EXPECT_FLOAT_EQ (s.zoom, 4.0f);
    // The offset moves by the pointer's x change: −1 + (0.6 − 0.5) = −0.9, with the zoom unchanged
    // because y did not move.
    EXPECT_FLOAT_EQ (s.offset, -0.9f);

    // At zoom 1 there is nothing to pan.
    s = step (0.0f, 1.0f, { 0.2f, 0.5f }, { 0.9f, 0.5f });
    EXPECT_FLOAT_EQ (s.offset, 0.0f);
    EXPECT_FLOAT_EQ (s.zoom, 1.0f);
}

TEST (UpdateZoom, AnyGestureKeepsTheContentCoveringTheView)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> position (-0.5f, 1.5f);
    float offset = 0.0f, zoom = 1.0f;
    for (int i = 0; i < 5000; ++i)
    {
        const auto s = step (offset, zoom, { position (random), position (random) }, { position (random), position (random) });
        ASSERT_GE (s.zoom, 1.0f);
        ASSERT_LE (s.zoom, maximumZoom);
        // The offset stays within 1 − zoom..0, so the scaled content always spans the whole 0..1
        // view. The tolerances absorb float rounding.
        ASSERT_LE (s.offset, 1.0e-6f);
        ASSERT_GE (s.offset, 1.0f - s.zoom - 1.0e-5f);
        ASSERT_LE (s.visibleStart, s.visibleEnd);
        offset = s.offset;
        zoom = s.zoom;
    }
}

TEST (UpdateZoom, AViewWithoutASizeChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (auto press : { juce::Point<float> { nan, 0.0f }, juce::Point<float> { 0.0f, infinity } })
    {
        // A press with a NaN or infinite coordinate leaves the prior offset and zoom as they were.
        const auto s = step (-1.5f, 3.0f, press, { 0.5f, 0.5f });
        EXPECT_FLOAT_EQ (s.zoom, 3.0f);
        EXPECT_FLOAT_EQ (s.offset, -1.5f);
    }
    // A NaN state falls back to zoom 1 with offset 0, even for a gesture that does not move.
    const auto lost = step (nan, nan, { 0.5f, 0.5f }, { 0.5f, 0.5f });
    EXPECT_FLOAT_EQ (lost.zoom, 1.0f);
    EXPECT_FLOAT_EQ (lost.offset, 0.0f);
}
