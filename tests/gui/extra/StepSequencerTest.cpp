/*
 * Tests the step sequencer that ExtraContainerBuilder creates from the step parameters of an
 * ExtraProcessor. It checks layout (at most sixteen visible steps sharing the width), a click that
 * flips a step between its range ends, and a drag that sets the value from height once past a
 * click threshold. It also checks that a right-click asks the container delegate for value entry,
 * that host changes show on refresh, and how the highlight fades. The fixture's make builds
 * through the factory, so every test also covers that path. It then sets a
 * RecordingContainerDelegate, attaches to the processor's state and lays the sequencer out at 320
 * by 224.
 */
#include "tests/gui/extra/ExtraTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/ExtraContainerBuilder.h"
#include "gui/extra/StepSequencerContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

namespace
{
    using Id = ExtraParameterList::Id;

    struct StepSequencerFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        ExtraProcessor processor;

        // A sequencer of the first n steps, as the factory builds it, bound and laid out.
        std::unique_ptr<StepSequencerContainer> make (int n)
        {
            // Step 0 is passed as the main descriptor, so the extras are steps 1 to n - 1.
            std::vector<ParameterBase*> extras;
            for (int i = 1; i < n; ++i)
                extras.push_back (processor.anyDescriptor (Id::firstStep + i));
            ExtraContainerBuilder builder;
            std::unique_ptr<UIContainer> built (builder.createContainer (processor.anyDescriptor (Id::firstStep), "STEPS",
                                                                         ContainerType::StepSequencer, extras, {}, {}));
            // Throws rather than using an ASSERT macro, since gtest's fatal assertions only work
            // in functions returning void.
            if (dynamic_cast<StepSequencerContainer*> (built.get()) == nullptr)
                throw std::runtime_error ("the factory built no step sequencer");
            // Ownership moves only after the type check, so a wrong type is still freed by built
            // when the exception leaves.
            std::unique_ptr<StepSequencerContainer> sequencer (static_cast<StepSequencerContainer*> (built.release()));
            sequencer->delegate = &delegate;
            sequencer->attach (processor.parameters);
            sequencer->setBounds (0, 0, 320, 224);
            return sequencer;
        }

        // A point inside step i at a share of its height from the top, in the sequencer's coordinates.
        static juce::Point<float> at (const StepSequencerContainer& s, size_t step, float fromTop)
        {
            // fromTop 0 is the top edge of the step and 1 its bottom.
            const auto bounds = s.steps[step]->getBounds().toFloat();
            return { bounds.getCentreX(), bounds.getY() + fromTop * bounds.getHeight() };
        }

        float stepValue (int i) { return processor.plainValue (Id::firstStep + i); }

        // Records the requests the sequencer makes. It lives in the fixture, so it outlasts every
        // sequencer a test creates.
        RecordingContainerDelegate delegate;
    };
}

TEST_F (StepSequencerFixture, SixteenStepsAtMostAreShownAndShorterListsShareTheWidth)
{
    // 20 steps are created and named STEP01 to STEP20, but only the first 16 are visible.
    auto twenty = make (20);
    ASSERT_EQ (twenty->steps.size(), 20u);
    const auto area = twenty->getContentArea();
    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ (twenty->steps[i]->isVisible(), i < 16) << i;
        EXPECT_EQ (twenty->steps[i]->getContainerName(), juce::String::formatted ("STEP%02d", (int) i + 1).toStdString());
    }
    EXPECT_EQ (twenty->steps[0]->getX(), area.getX());
    // Each visible step gets the content width divided by 16, with integer division.
    EXPECT_EQ (twenty->steps[0]->getWidth(), area.getWidth() / 16);
    // Step 15's right edge is its start, x + 15 * w / 16, plus one step width. For w = 300 that is
    // x + 281 + 18 = x + 299.
    EXPECT_EQ (twenty->steps[15]->getBounds().getRight(), area.getX() + (15 * area.getWidth()) / 16 + area.getWidth() / 16);
    EXPECT_EQ (twenty->steps[0]->getY(), area.getY()) << "under the name label";
    GuiTest::writeSnapshot (GuiTest::render (*twenty), "extra-step-sequencer-20");

    auto five = make (5);
    ASSERT_EQ (five->steps.size(), 5u);
    for (auto& step : five->steps)
        EXPECT_TRUE (step->isVisible());
    // With fewer than 16 steps, the ones present share the full width.
    EXPECT_EQ (five->steps[4]->getWidth(), five->getContentArea().getWidth() / 5);
    five->refresh();
    GuiTest::render (*five);
}

TEST_F (StepSequencerFixture, AClickFlipsBetweenMinimumAndMaximumAsOneUndoStep)
{
    auto sequencer = make (16);
    GuiTest::SyntheticMouse mouse (*sequencer);

    // 0.2 is above the minimum of -1, so the first click should go to the minimum.
    processor.setPlain (Id::firstStep + 3, 0.2f);
    processor.parameters.copyState();
    processor.undo().clearUndoHistory();

    mouse.click (at (*sequencer, 3, 0.5f));
    EXPECT_FLOAT_EQ (stepValue (3), -1.0f) << "above the minimum: to the minimum";
    processor.parameters.copyState();
    mouse.click (at (*sequencer, 3, 0.5f));
    EXPECT_FLOAT_EQ (stepValue (3), 1.0f) << "at the minimum: to the maximum";
    processor.parameters.copyState();

    // One undo returns only the second click, so each click is a separate step.
    processor.undo().undo();
    EXPECT_FLOAT_EQ (stepValue (3), -1.0f);
    EXPECT_FLOAT_EQ (stepValue (2), 0.0f) << "neighbours untouched";
}

TEST_F (StepSequencerFixture, DragsSetTheValueFromTheHeightOnceBeyondTheClickThreshold)
{
    // Steps 200 pixels high: a pixel is half a percent, which still counts as a click.
    auto sequencer = make (16);
    // Height of everything above and around the steps, added back so the steps come out exactly
    // 200 high.
    const int chrome = sequencer->getHeight() - sequencer->steps[5]->getHeight();
    sequencer->setBounds (0, 0, 320, 200 + chrome);
    ASSERT_EQ (sequencer->steps[5]->getHeight(), 200);
    GuiTest::SyntheticMouse mouse (*sequencer);

    processor.setPlain (Id::firstStep + 5, -1.0f);
    const auto press = at (*sequencer, 5, 0.5f);
    mouse.press (press);
    // One pixel is 0.5 percent of 200, still a click, so the value flips from -1 to the maximum.
    mouse.drag (press + juce::Point<float> (0.0f, -1.0f));
    mouse.release (press + juce::Point<float> (0.0f, -1.0f));
    EXPECT_FLOAT_EQ (stepValue (5), 1.0f) << "within half a percent of the height: a click";

    mouse.press (press);
    // From the centre at 100, 50 pixels down reaches 150 of 200, a quarter of the height up from
    // the bottom, which maps to -0.5.
    mouse.drag (press + juce::Point<float> (0.0f, 50.0f));
    EXPECT_NEAR (stepValue (5), 2.0f * 0.25f - 1.0f, 0.02f) << "three quarters down: a quarter of the range";
    // 40 pixels up from the centre is 60 from the top, 0.7 of the height from the bottom, which
    // maps to 0.4.
    mouse.drag (press + juce::Point<float> (0.0f, -40.0f));
    EXPECT_NEAR (stepValue (5), 2.0f * 0.7f - 1.0f, 0.02f);
    mouse.release (press + juce::Point<float> (0.0f, -40.0f));
    EXPECT_NEAR (stepValue (5), 2.0f * 0.7f - 1.0f, 0.02f) << "a drag is no click";

    mouse.press (press);
    // Drags past either end clamp to the range.
    mouse.drag (press + juce::Point<float> (0.0f, -500.0f));
    EXPECT_FLOAT_EQ (stepValue (5), 1.0f) << "above the top: the maximum";
    mouse.drag (press + juce::Point<float> (0.0f, 500.0f));
    EXPECT_FLOAT_EQ (stepValue (5), -1.0f) << "below the bottom: the minimum";
    mouse.release (press + juce::Point<float> (0.0f, 500.0f));
}

TEST_F (StepSequencerFixture, ARightPressAsksForValueEntryOfThatStepAndChangesNothing)
{
    auto sequencer = make (16);
    processor.undo().clearUndoHistory();
    // Right-click in the middle of step 7.
    GuiTest::SyntheticMouse (*sequencer).rightClick (at (*sequencer, 7, 0.5f));
    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 1u);
    // The one request names step 7's descriptor.
    EXPECT_EQ (delegate.calls[0][0].parameter, processor.descriptor (Id::firstStep + 7));
    // The step keeps its default 0, and no undo step is recorded.
    EXPECT_FLOAT_EQ (stepValue (7), 0.0f);
    processor.parameters.copyState();
    EXPECT_FALSE (processor.undo().canUndo());
}

TEST_F (StepSequencerFixture, HostChangesRepaintOnRefreshAndTheBarShowsTheValue)
{
    auto sequencer = make (16);
    auto& step = *sequencer->steps[0];
    // Two writes from another thread; refresh must show the last, the maximum, as a full bar.
    std::thread audio ([this] { processor.setPlain (Id::firstStep, 0.0f); processor.setPlain (Id::firstStep, 1.0f); });
    audio.join();
    sequencer->refresh();
    EXPECT_FLOAT_EQ (step.shownProportion(), 1.0f);

    // 0 is the middle of -1..1, so the bar fills the lower half: a pixel at three quarters down is
    // filled and one at a quarter is background.
    processor.setPlain (Id::firstStep, 0.0f);
    sequencer->refresh();
    const auto image = GuiTest::render (step);
    // Expected fill: the bar colour at alpha 0x66 over the background.
    const auto fill = GuiTest::background.overlaidWith (juce::Colour (0xff00b8f8).withAlpha ((juce::uint8) 0x66));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, step.getWidth() / 2, step.getHeight() * 3 / 4), fill));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, step.getWidth() / 2, step.getHeight() / 4), GuiTest::background));
}

TEST_F (StepSequencerFixture, AHighlightFadesOverTenRefreshesAndStopsOnTheTwelfth)
{
    auto sequencer = make (16);
    auto& step = *sequencer->steps[2];
    step.startHighlight();
    // Alpha reads 0.8 after the first refresh and drops 0.08 each time. It reaches 0 on the
    // eleventh refresh, and the highlight stops after the twelfth.
    const float expected[] = { 0.8f, 0.72f, 0.64f, 0.56f, 0.48f, 0.4f, 0.32f, 0.24f, 0.16f, 0.08f, 0.0f, 0.0f };
    for (size_t tick = 0; tick < std::size (expected); ++tick)
    {
        // Still active before each refresh, including the twelfth.
        EXPECT_TRUE (step.highlightActive) << tick;
        sequencer->refresh();
        EXPECT_NEAR (step.highlightAlpha, expected[tick], 1.0e-5f) << tick;
    }
    EXPECT_FALSE (step.highlightActive);
    // The frame counter resets to 0 when the fade stops.
    EXPECT_EQ (step.highlightFrame, 0);

    // With zero frames the highlight stops on the first refresh, with alpha 0.
    step.highlightFrames = 0.0f;
    step.startHighlight();
    sequencer->refresh();
    EXPECT_FALSE (step.highlightActive) << "no frames: nothing to fade";
    EXPECT_FLOAT_EQ (step.highlightAlpha, 0.0f);
}
