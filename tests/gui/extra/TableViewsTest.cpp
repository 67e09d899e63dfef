/*
 * Exercises the table view containers for a table waveshaper and for a wavetable, run against a
 * DynamicsProcessor. It covers the position readout, 2D and 3D drawing, stacked frames, mouse
 * editing with undo, path caching and dimming. The fixture builds each container, attaches it to
 * the processor's parameters and sizes it 400 by 300. showPosition publishes a position percentage
 * and then refreshes, in the order the container meets them at runtime. Drawing goes through
 * GuiTest::render, and some tests save snapshots of the image.
 */
#include "tests/gui/extra/DynamicsTestProcessor.h"
#include "tests/gui/extra/TableTestFrames.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/TableViewContainers.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Id = DynamicsParameterList::Id;

    struct TableFixture : ::testing::Test
    {
        // Takes and returns ownership, so each factory hands out a ready, attached container in
        // one expression.
        template <typename Container>
        std::unique_ptr<Container> attached (std::unique_ptr<Container> container)
        {
            container->attach (processor.parameters);
            container->setBounds (0, 0, 400, 300);
            return container;
        }

        std::unique_ptr<TableWaveshaperViewContainer> shaper()
        {
            return attached (std::make_unique<TableWaveshaperViewContainer> (processor.descriptor (Id::position), processor.descriptor (Id::offset),
                                                                             processor.descriptor (Id::symmetry), "Shaper"));
        }

        std::unique_ptr<WavetableViewContainer> wavetable()
        {
            return attached (std::make_unique<WavetableViewContainer> (processor.descriptor (Id::position), processor.descriptor (Id::offset), "Table"));
        }

        // What the engine publishes for the position, then an editor tick.
        void showPosition (TableViewContainer& container, float percent)
        {
            processor.publish (Id::position, { percent });
            container.refresh();
        }

        // Members are built in declaration order, so the scale exists before the processor and
        // before every container a test makes, and it is destroyed after the processor.
        ScopedEditorScale scale { 590.0f };
        DynamicsProcessor processor;
    };
}

TEST_F (TableFixture, ThePositionIsTheParametersShareOfItsRange)
{
    const auto container = shaper();
    struct Case
    {
        float published, position;
    };
    // The published percentage becomes a share of 0..100: 50 gives 0.5, 250 and -5 clamp to 1 and
    // 0, and NaN gives 0.
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 50.0f, 0.5f }, Case { 100.0f, 1.0f }, Case { 250.0f, 1.0f }, Case { -5.0f, 0.0f },
                           Case { std::numeric_limits<float>::quiet_NaN(), 0.0f } })
    {
        showPosition (*container, c.published);
        EXPECT_EQ (container->window->getTablePosition(), c.position) << c.published;
    }
}

TEST_F (TableFixture, TheMiddleOfTwoFramesDrawsTheirAverage)
{
    const auto container = shaper();
    auto& window = *container->window;
    window.setTable (TableTestFrames::constant ({ -0.5f, 1.0f }));
    // Fifty percent of two frames lands half way between them, so the shown curve is their
    // average, 0.25. It sits at 0.5 - 0.45 * 0.25 = 0.3875 of the window height, the same formula
    // the flat TableFrames layout uses.
    showPosition (*container, 50.0f);
    EXPECT_EQ (window.getFrameCount(), 2);
    EXPECT_FALSE (window.isThreeD()) << "a table waveshaper starts in 2D";

    const auto image = GuiTest::render (*container);
    const auto y = (float) window.getHeight() * (0.5f - 0.45f * 0.25f);
    EXPECT_NEAR (window.getCurrentPath().getBounds().getCentreY(), y, 1.0e-3f);
    // The image is rendered from the container, so the probe point on that flat line is converted
    // from window to container coordinates. Its pixel must be white within a tolerance of 8.
    const auto onCurve = container->getLocalPoint (&window, juce::Point<float> (0.3f * (float) window.getWidth(), y));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, onCurve), juce::Colours::white, 8)) << GuiTest::hex (GuiTest::pixel (image, onCurve));
}

TEST_F (TableFixture, StacksShowAtMostFiveOrSixFramesFromFirstToLast)
{
    struct Case
    {
        std::unique_ptr<TableViewContainer> container;
        int frames, shown;
        const char* snapshot;
    };
    // A shaper with eight frames shows 5 and a wavetable with ten shows 6, while tables of 1 and 3
    // frames show every frame. Each shown frame is its own sub-path.
    Case cases[] = { { shaper(), 1, 1, nullptr }, { shaper(), 8, 5, "table-waveshaper-3d" }, { wavetable(), 10, 6, "wavetable-3d" }, { wavetable(), 3, 3, nullptr } };
    for (auto& c : cases)
    {
        auto& window = *c.container->window;
        window.setTable (TableTestFrames::shaped (c.frames));
        // The toggle is set without notification and the handler is called directly, so the mode
        // changes exactly once.
        if (! window.isThreeD())
        {
            c.container->modeButton.setToggleState (true, juce::dontSendNotification);
            c.container->onModeButtonClicked();
        }
        showPosition (*c.container, 30.0f);
        const auto image = GuiTest::render (*c.container);
        EXPECT_EQ (window.getFramesShown(), c.shown) << c.frames;
        EXPECT_EQ (subPathCount (window.getFramesPath()), c.shown) << c.frames;
        const auto stack = window.getFramesPath().getBounds();
        const auto height = (float) window.getHeight();
        const auto d = (float) c.shown;
        // A single frame sits in the middle, so only stacks check these bounds. With D = 5, the
        // bottom is height * (6 / 7 + 0.076) and the top is height * (1 / 7 - 0.076), because each
        // curve reaches 0.38 / D beyond its baseline. The tolerance is half a pixel.
        if (c.shown > 1)
        {
            // The first frame's baseline is (D + 1) / (D + 2) of the height, the last's 1 / (D + 2).
            EXPECT_NEAR (stack.getBottom(), height * ((d + 1.0f) / (d + 2.0f) + 0.38f / d), 0.5f) << c.frames;
            EXPECT_NEAR (stack.getY(), height * (1.0f / (d + 2.0f) - 0.38f / d), 0.5f) << c.frames;
        }
        if (c.snapshot != nullptr)
            GuiTest::writeSnapshot (image, c.snapshot);
    }
}

TEST_F (TableFixture, ANullTableSurvivesRefreshPaintAndModeClicks)
{
    std::unique_ptr<TableViewContainer> containers[] = { shaper(), wavetable() };
    for (auto& container : containers)
    {
        auto& window = *container->window;
        const bool startedIn3D = window.isThreeD();
        container->refresh();
        GuiTest::render (*container);
        // No setTable was called, so refresh and paint must run without a table and build no
        // current curve.
        EXPECT_TRUE (window.getCurrentPath().isEmpty()) << "no table, no curve";

        GuiTest::SyntheticMouse mouse (*container);
        const auto button = container->modeButton.getBounds().toFloat().getCentre();
        // A real click on the mode button flips between 2D and 3D even with no table.
        mouse.click (button);
        EXPECT_NE (window.isThreeD(), startedIn3D);
        container->refresh();
        GuiTest::render (*container);

        // The store starts opposite to the expected mode, so the check proves the click wrote to
        // it through modeStore.
        bool stored = ! window.isThreeD();
        container->modeStore = &stored;
        mouse.click (button);
        EXPECT_EQ (stored, startedIn3D) << "the mode reaches the table source's store";
        EXPECT_EQ (window.isThreeD(), startedIn3D);
        container->refresh();
        GuiTest::render (*container);
    }
    GuiTest::writeSnapshot (GuiTest::render (*containers[0]), "table-waveshaper-empty");
}

TEST_F (TableFixture, TheMouseSetsPositionAndOffsetAsOneUndoStep)
{
    const auto container = shaper();
    // These are the window's bounds in container coordinates, the space the synthetic mouse uses.
    const auto window = container->window->getBounds().toFloat();
    {
        GuiTest::SyntheticMouse mouse (*container);
        mouse.press (window.getTopLeft());
        // The drag goes three quarters across and a quarter down: the vertical sets position 75
        // and the horizontal sets offset 50. So the top edge is position 100 and the left edge is
        // offset -100.
        mouse.drag (window.getRelativePoint (0.75f, 0.25f));
        EXPECT_NEAR (processor.plainValue (Id::position), 75.0f, 0.5f);
        EXPECT_NEAR (processor.plainValue (Id::offset), 50.0f, 1.0f);
        // Dragging past the bottom-right corner clamps to position 0 and offset 100.
        mouse.drag (window.getBottomRight() + juce::Point<float> (20.0f, 20.0f));
        mouse.release (window.getBottomRight());
    }
    EXPECT_FLOAT_EQ (processor.plainValue (Id::position), 0.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::offset), 100.0f);
    // The state is copied before undoing so it holds the finished drag. One undo then returns
    // position and offset to 0 and 0, and no step is left.
    processor.parameters.copyState();
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::position), 0.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::offset), 0.0f);
    EXPECT_FALSE (processor.undo().canUndo()) << "the whole drag was one step";

    GuiTest::SyntheticMouse mouse (*container);
    // Two pixels in from the top-left is close to position 100 and offset -100, hence the
    // tolerance of 1.5.
    mouse.press (window.getTopLeft() + juce::Point<float> (2.0f, 2.0f));
    EXPECT_NEAR (processor.plainValue (Id::position), 100.0f, 1.5f) << "a press at the top";
    EXPECT_NEAR (processor.plainValue (Id::offset), -100.0f, 1.5f) << "at the left edge";
    mouse.release (window.getTopLeft());
    mouse.rightClick (window.getCentre());
    EXPECT_NEAR (processor.plainValue (Id::position), 100.0f, 1.5f) << "a right press sets nothing";
}

TEST_F (TableFixture, OffsetChangesRebuildTheStackAndPositionChangesOnlyTheCurve)
{
    const auto container = wavetable();
    auto& window = *container->window;
    window.setTable (TableTestFrames::shaped (4));
    showPosition (*container, 20.0f);
    GuiTest::render (*container);
    ASSERT_FALSE (window.getFramesPath().isEmpty());
    ASSERT_FALSE (window.getCurrentPath().isEmpty());

    // A position change keeps the cached stack but drops the current curve, which the next paint
    // rebuilds.
    showPosition (*container, 40.0f);
    EXPECT_FALSE (window.getFramesPath().isEmpty());
    EXPECT_TRUE (window.getCurrentPath().isEmpty());
    GuiTest::render (*container);

    // An offset change drops both paths. The window's own refresh then finds nothing new and
    // returns false, so no repaint follows.
    processor.publish (Id::offset, { 10.0f });
    container->refresh();
    EXPECT_TRUE (window.getFramesPath().isEmpty());
    EXPECT_TRUE (window.getCurrentPath().isEmpty());
    EXPECT_FALSE (window.refresh()) << "nothing new: no repaint";
}

TEST_F (TableFixture, DimmingReachesTheSlidersOnlyInTheWavetable)
{
    const auto table = wavetable();
    table->setDimmed (true);
    // In the wavetable, dimming reaches both sliders and the button look but not the window.
    EXPECT_TRUE (table->positionSlider.dimmed && table->offsetSlider.dimmed && table->buttonLook.dimmed);
    EXPECT_FALSE (table->window->dimmed);

    const auto shaped = shaper();
    shaped->setDimmed (true);
    EXPECT_TRUE (shaped->buttonLook.dimmed);
    // In the shaper only the button look dims; the slider and the option stay undimmed.
    EXPECT_FALSE (shaped->positionSlider.dimmed || shaped->option.dimmed);

    shaped->window->setTable (TableTestFrames::shaped (3));
    showPosition (*shaped, 60.0f);
    shaped->setDimmed (false);
    GuiTest::writeSnapshot (GuiTest::render (*shaped), "table-waveshaper-2d");
}
