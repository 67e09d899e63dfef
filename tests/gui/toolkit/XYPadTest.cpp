/*
 * Tests the XY pad over Level on x (0..100) and DelayTime on y (0..2). A fixture attaches a 200 by
 * 200 pad; presses and drags set both values, clamping outside the view, and release returns the
 * handle to rest unless held, with one undo step per gesture. Host changes move the pad and mark
 * it dirty until refresh, a right press asks the delegate for both values, and degenerate axes or
 * tiny pads must not fail.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/XYControlContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Id = ControlsParameterList::Id;

    // A pad over Level (x, 0..100) and DelayTime (y, 0..2 s).
    struct XYPadFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        ControlsProcessor processor;
        XYControlContainer<XYControlView> pad { processor.descriptor (Id::level), processor.descriptor (Id::delayTime), "pad" };

        XYPadFixture()
        {
            pad.attach (processor.parameters);
            pad.setBounds (0, 0, 200, 200);
        }

        // Turns a point in the view's own coordinates into the pad's by adding the view's top
        // left.
        juce::Point<float> viewPoint (float px, float py) { return pad.view.getBounds().toFloat().getTopLeft() + juce::Point<float> (px, py); }
    };
}

TEST_F (XYPadFixture, CornersAssignTheRangeEndsAndPressesOutsideClamp)
{
    // Hold keeps each release from sending the pad back to rest, so each press's values can be
    // read after release.
    pad.view.setHold (true);
    struct Case { const char* where; float px, py; float level, delay; };
    const auto size = pad.view.getBounds().toFloat();
    // y runs upward: the top edge gives the delay's top 2 and the bottom gives 0. The bottom-right
    // press is one pixel inside the edge, which the 0.6 and 0.02 tolerances allow.
    const Case cases[] = {
        { "top left", 0.0f, 0.0f, 0.0f, 2.0f },
        { "bottom right", size.getWidth() - 1.0f, size.getHeight() - 1.0f, 100.0f, 0.0f },
        { "middle", size.getWidth() / 2.0f, size.getHeight() / 2.0f, 50.0f, 1.0f },
    };
    GuiTest::SyntheticMouse mouse (pad);
    for (const auto& c : cases)
    {
        mouse.press (viewPoint (c.px, c.py));
        mouse.release (viewPoint (c.px, c.py));
        EXPECT_NEAR (processor.plainValue (Id::level), c.level, 0.6f) << c.where;
        EXPECT_NEAR (processor.plainValue (Id::delayTime), c.delay, 0.02f) << c.where;
    }
    mouse.press (viewPoint (size.getWidth() / 2.0f, size.getHeight() / 2.0f));
    mouse.drag (viewPoint (-50.0f, -50.0f));
    // Past the edges the values clamp exactly to the range ends.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::level), 0.0f) << "dragged past the left edge";
    EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 2.0f) << "dragged past the top edge";
    GuiTest::writeSnapshot (GuiTest::render (pad), "xy-pad-dragging");
    mouse.release (viewPoint (-50.0f, -50.0f));
}

TEST_F (XYPadFixture, ReleaseReturnsToRestUnlessHeldAndOneDragIsOneUndoStep)
{
    // Rest at x 0.5 and y 0.25 maps to level 50 and delay 0.25 * 2 = 0.5, the values checked after
    // release.
    pad.view.restX = 0.5f;
    pad.view.restY = 0.25f;
    {
        GuiTest::SyntheticMouse mouse (pad);
        mouse.press (viewPoint (10, 10));
        mouse.drag (viewPoint (100, 100));
        mouse.drag (viewPoint (150, 20));
        EXPECT_GT (processor.plainValue (Id::level), 60.0f);
        mouse.release (viewPoint (150, 20));
    }
    EXPECT_NEAR (processor.plainValue (Id::level), 50.0f, 1.0e-3f);
    EXPECT_NEAR (processor.plainValue (Id::delayTime), 0.5f, 1.0e-3f);

    // Start and rest values coincide here, so the canUndo check is what shows the gesture made one
    // step.
    processor.parameters.copyState();
    processor.undo().undo();
    EXPECT_NEAR (processor.plainValue (Id::level), 50.0f, 1.0e-3f) << "the level's start value";
    EXPECT_NEAR (processor.plainValue (Id::delayTime), 0.5f, 1.0e-3f);
    EXPECT_FALSE (processor.undo().canUndo()) << "press, drags and release made one transaction";
}

TEST_F (XYPadFixture, HostChangesMoveThePadOnTheNextRefreshWithTheSameMapping)
{
    auto& level = processor.host (Id::level);
    level.setValueNotifyingHost (level.convertTo0to1 (25.0f));
    // The host change reaches the view's x as 25 / 100 = 0.25 at once; only the dirty flag waits
    // for refresh.
    EXPECT_FLOAT_EQ (pad.view.x, 0.25f);
    EXPECT_TRUE (pad.view.dirty);
    pad.refresh();
    EXPECT_FALSE (pad.view.dirty);

    XYControlContainer<XYControlView> fresh (processor.descriptor (Id::level), processor.descriptor (Id::delayTime), "pad");
    fresh.attach (processor.parameters);
    EXPECT_FLOAT_EQ (fresh.view.x, 0.25f) << "a new pad starts where the listener would put it";
}

TEST_F (XYPadFixture, RightPressAsksForBothValues)
{
    RecordingContainerDelegate delegate;
    pad.delegate = &delegate;
    GuiTest::SyntheticMouse (pad).rightClick (viewPoint (30, 30));
    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 2u);
    EXPECT_EQ (delegate.calls[0][0].name, "LEVEL");
    EXPECT_EQ (delegate.calls[0][1].name, "DELAY TIME");
    EXPECT_FLOAT_EQ (processor.plainValue (Id::level), 50.0f) << "the right button never moves the pad";
}

TEST (XYControlView, DegenerateAxesAndTinyPads)
{
    XYControlView view;
    const XYAxis flat { 3.0f, 3.0f, "Flat" };
    // A zero-width axis maps to position 0 instead of dividing by its width.
    EXPECT_EQ (view.positionFromValue (3.0f, flat), 0.0f);
    view.x = 0.9f;
    view.y = 0.1f;
    // With height 100, y 0.1 lands at (1 - 0.1) * 100 = 90, since y counts up from the bottom.
    const auto centre = view.handleCentre (6.0f, 100.0f, 12.0f);
    EXPECT_FLOAT_EQ (centre.x, 3.0f) << "a pad narrower than its handle centres it";
    EXPECT_FLOAT_EQ (centre.y, 90.0f);
    view.setSize (6, 4);
    view.showOnlyWhileDragging = false;
    // Rendering a 6 by 4 pad with the handle always shown must complete.
    GuiTest::render (view);
}
