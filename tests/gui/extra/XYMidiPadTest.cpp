/*
 * Tests the XY MIDI pad container and the plain XY container over PadX, PadY and PadHold of a
 * PadAndFilterProcessor. It covers how the hold parameter is read, when the pad springs back to
 * rest, the order of X and Y writes, right clicks, the hold switch and undo grouping. Hold changes
 * reach the view only on refresh, and that is where spring-back writes happen, so the tests call
 * refresh by hand after each change. The fixture attaches each container and sizes it 200 by 220.
 */
#include "tests/gui/extra/PadAndFilterTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/XYMidiContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    using Id = PadAndFilterParameterList::Id;

    // X over PadX (0..100), Y over PadY (0..2); the MIDI pad's hold over PadHold.
    struct PadFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        PadAndFilterProcessor processor;

        Parameter* x() { return processor.descriptor (Id::padX); }
        Parameter* y() { return processor.descriptor (Id::padY); }
        Parameter* hold() { return processor.descriptor (Id::padHold); }

        template <typename Container>
        void attach (Container& pad)
        {
            pad.attach (processor.parameters);
            pad.setBounds (0, 0, 200, 220);
        }

        // Takes pixel offsets from the view's top-left and returns them in the container's
        // coordinates.
        static juce::Point<float> inView (const juce::Component& view, float px, float py)
        {
            return view.getBounds().toFloat().getTopLeft() + juce::Point<float> (px, py);
        }
    };
}

TEST_F (PadFixture, TheHoldParameterRoundsHalvesUpAtAttachAndOnEveryChange)
{
    struct Case
    {
        float value;
        bool holds;
    };
    // 0.5 is the threshold: 0.49 is off and 0.5 is on.
    const Case cases[] = { { 0.0f, false }, { 0.4f, false }, { 0.49f, false }, { 0.5f, true }, { 1.0f, true } };
    XYMidiContainer pad (x(), y(), hold(), "pad");
    attach (pad);
    for (const auto& c : cases)
    {
        // The opposite state is applied first, so the checked value is a real change and not an
        // unchanged start.
        processor.setPlain (Id::padHold, c.holds ? 0.0f : 1.0f); // start from the other state
        pad.refresh();
        processor.setPlain (Id::padHold, c.value);
        pad.refresh();
        EXPECT_EQ (pad.view.hold, c.holds) << "after a change to " << c.value;

        // A new container must apply the same rounding when it attaches, with no refresh.
        XYMidiContainer fresh (x(), y(), hold(), "pad");
        fresh.attach (processor.parameters);
        EXPECT_EQ (fresh.view.hold, c.holds) << "attached at " << c.value;
    }
}

TEST_F (PadFixture, OpeningThePadWithHoldOffLeavesItsParametersAlone)
{
    processor.setPlain (Id::padHold, 0.0f);
    WriteRecorder writes (processor.parameters, { "PadX", "PadY" });
    XYMidiContainer pad (x(), y(), hold(), "pad");
    attach (pad);
    pad.refresh();
    EXPECT_TRUE (writes.writes.empty()) << "attaching only reads the hold state";
    // The stored 30 and 1.5 show as 0.3 and 0.75 of their ranges, with no spring-back to the
    // centre.
    EXPECT_FLOAT_EQ (pad.view.x, 0.3f);
    EXPECT_FLOAT_EQ (pad.view.y, 0.75f);
}

TEST_F (PadFixture, LettingGoOfHoldAwayFromTheCentreWritesXThenYOnTheNextRefreshOnly)
{
    XYMidiContainer pad (x(), y(), hold(), "pad");
    attach (pad);
    WriteRecorder writes (processor.parameters, { "PadX", "PadY" });

    // Automation arrives on another thread: the listener only records it.
    std::thread automation ([this] { processor.setPlain (Id::padHold, 0.0f); });
    automation.join();
    EXPECT_TRUE (writes.writes.empty()) << "no host parameter is written from the listener";
    // Hold starts on, so turning it off is a change that only the refresh may apply.
    EXPECT_TRUE (pad.view.hold) << "nothing applied before the refresh";

    pad.refresh();
    EXPECT_FALSE (pad.view.hold);
    // Applying hold off away from the centre springs to 50 and 1, writing X before Y.
    EXPECT_EQ (writes.order(), (std::vector<std::string> { "PadX", "PadY" }));
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padX), 50.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padY), 1.0f);

    writes.writes.clear();
    processor.setPlain (Id::padHold, 1.0f);
    pad.refresh();
    EXPECT_TRUE (writes.writes.empty()) << "taking hold leaves the pad where it is";
}

TEST_F (PadFixture, ReleaseWritesTheRestPositionXThenYUnlessHeld)
{
    struct Case
    {
        const char* what;
        bool midi;
        float hold;
        std::vector<std::string> releaseWrites;
        float restX, restY;
    };
    // The plain pad rests at its minimum, and the MIDI pad without hold rests at the centre, 50
    // and 1. With hold it stays at the drag target: 0.8 across gives X 80, and 0.2 down gives Y 2
    // * 0.8 = 1.6.
    const Case cases[] = {
        { "plain pad springs to its minimum", false, 0.0f, { "PadX", "PadY" }, 0.0f, 0.0f },
        { "MIDI pad without hold springs to the centre", true, 0.0f, { "PadX", "PadY" }, 50.0f, 1.0f },
        { "MIDI pad with hold stays", true, 1.0f, {}, 80.0f, 1.6f },
    };
    for (const auto& c : cases)
    {
        // Hold is set before the container is built, so attach reads the case's value.
        processor.setPlain (Id::padHold, c.hold);
        std::unique_ptr<UIContainer> pad;
        XYControlView* view = nullptr;
        if (c.midi)
        {
            auto midi = std::make_unique<XYMidiContainer> (x(), y(), hold(), "pad");
            view = &midi->view;
            pad = std::move (midi);
        }
        else
        {
            auto plain = std::make_unique<XYControlContainer<XYControlView>> (x(), y(), "pad");
            view = &plain->view;
            pad = std::move (plain);
        }
        attach (*pad);

        GuiTest::SyntheticMouse mouse (*pad);
        const auto size = view->getBounds().toFloat();
        const auto target = inView (*view, 0.8f * size.getWidth(), 0.2f * size.getHeight());
        mouse.press (inView (*view, 10.0f, 10.0f));
        mouse.drag (target);
        // The recorder starts here, so only the release's writes are compared, not those of the
        // press and drag.
        WriteRecorder writes (processor.parameters, { "PadX", "PadY" });
        mouse.release (target);
        EXPECT_EQ (writes.order(), c.releaseWrites) << c.what;
        EXPECT_NEAR (processor.plainValue (Id::padX), c.restX, 0.6f) << c.what;
        EXPECT_NEAR (processor.plainValue (Id::padY), c.restY, 0.02f) << c.what;
    }
}

TEST_F (PadFixture, RightClickAsksForXThenYAndLeavesThePad)
{
    XYMidiContainer pad (x(), y(), hold(), "pad");
    attach (pad);
    processor.setPlain (Id::padHold, 0.0f);
    pad.refresh();
    RecordingContainerDelegate delegate;
    pad.delegate = &delegate;
    WriteRecorder writes (processor.parameters, { "PadX", "PadY", "PadHold" });

    GuiTest::SyntheticMouse (pad).rightClick (inView (pad.view, 20.0f, 30.0f));
    // There is exactly one delegate call carrying both parameters, X first, under upper-case
    // names.
    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 2u);
    EXPECT_EQ (delegate.calls[0][0].name, "PAD X");
    EXPECT_EQ (delegate.calls[0][0].parameter, x());
    EXPECT_EQ (delegate.calls[0][1].name, "PAD Y");
    EXPECT_TRUE (writes.writes.empty()) << "a right click moves nothing, even without hold";
    // The view stays at the centre, where the refresh with hold off put it.
    EXPECT_FLOAT_EQ (pad.view.x, 0.5f);
}

TEST_F (PadFixture, TheHoldSwitchSitsInThePadsCornerAndOneClickIsOneUndoStep)
{
    XYMidiContainer pad (x(), y(), hold(), "pad");
    attach (pad);
    ASSERT_NE (pad.holdContainer, nullptr);
    const auto padArea = pad.view.getBounds();
    const auto button = pad.holdContainer->getBounds();
    // The switch sits flush with the pad's bottom-right corner, 10 percent of its width and 15
    // percent of its height, with no label.
    EXPECT_NEAR (button.getRight(), padArea.getRight(), 1);
    EXPECT_NEAR (button.getBottom(), padArea.getBottom(), 1);
    EXPECT_NEAR (button.getWidth(), 0.1 * padArea.getWidth(), 1);
    EXPECT_NEAR (button.getHeight(), 0.15 * padArea.getHeight(), 1);
    EXPECT_FALSE (pad.holdContainer->labelShown);
    GuiTest::writeSnapshot (GuiTest::render (pad), "xy-midi-pad");

    processor.parameters.copyState();
    processor.undo().clearUndoHistory();
    // Hold starts on, so one click turns it off, and the refresh then springs X to 50.
    GuiTest::SyntheticMouse (pad).click (button.toFloat().getCentre());
    pad.refresh();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padHold), 0.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padX), 50.0f) << "switching hold off springs back";

    processor.parameters.copyState();
    // One undo reverts both the switch and the spring-back: hold returns to 1 and X to 30.
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padHold), 1.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padX), 30.0f) << "the spring-back joined the click's step";
    EXPECT_FALSE (processor.undo().canUndo());
}

TEST_F (PadFixture, WithoutAHoldParameterThereIsNoSwitchAndThePadNeverSpringsBack)
{
    XYMidiContainer pad (x(), y(), nullptr, "pad");
    attach (pad);
    EXPECT_EQ (pad.holdContainer, nullptr);
    // Without a hold parameter the view holds from the start, and refreshOnTimer is set.
    EXPECT_TRUE (pad.refreshOnTimer);
    EXPECT_TRUE (pad.view.hold);
    processor.setPlain (Id::padHold, 0.0f);
    pad.refresh();
    EXPECT_TRUE (pad.view.hold) << "an unrelated parameter named like a hold changes nothing";

    GuiTest::SyntheticMouse mouse (pad);
    mouse.press (inView (pad.view, 5.0f, 5.0f));
    mouse.release (inView (pad.view, 5.0f, 5.0f));
    // Without hold there is no spring-back, so X stays near the press, 5 pixels from the left
    // edge.
    EXPECT_LT (processor.plainValue (Id::padX), 10.0f) << "the pad stays where it was let go";
}
