/*
 * Checks the slider containers (plain, knob, waveform knob) and the knob's trigger pulse against a
 * ControlsProcessor: that a mouse drag reaches the host parameter as a single undoable step, that
 * bounds follow the margin and label arithmetic, that values the engine publishes reach the look
 * only through refresh(), and that a descriptor without a host parameter leaves the slider
 * unbound. The fixture sets the UI scale of a 590-high editor first, so every margin and label
 * height below is fixed. Snapshots are written for eye checks and assert nothing.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/SliderContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Id = ControlsParameterList::Id;

    struct SliderContainerFixture : ::testing::Test
    {
        // Declared before the processor, so the scale is in place while the processor is built and
        // is restored only after the processor has been destroyed.
        ScopedEditorScale scale { 590.0f };
        ControlsProcessor processor;
    };
}

TEST_F (SliderContainerFixture, ADragChangesTheHostParameterAsOneUndoStep)
{
    SliderContainer container (processor.descriptor (Id::level), "level", {});
    container.attach (processor.parameters);
    container.setBounds (0, 0, 60, 240);
    const float before = processor.plainValue (Id::level);
    {
        // The mouse lives only inside this block, so press, drags and release end as one gesture
        // before any value is read.
        GuiTest::SyntheticMouse mouse (container);
        const auto centre = container.slider.getBounds().getCentre().toFloat();
        mouse.press (centre);
        // Eight moves of 8 pixels each carry the pointer 64 pixels above the centre, and the
        // release happens at that same point.
        for (int step = 1; step <= 8; ++step)
            mouse.drag (centre.translated (0.0f, -8.0f * (float) step));
        mouse.release (centre.translated (0.0f, -64.0f));
    }
    GuiTest::writeSnapshot (GuiTest::render (container), "container-slider-dragged");
    const float after = processor.plainValue (Id::level);
    // The check asks for a rise of more than 10 in plain units, not for an exact value.
    EXPECT_GT (after, before + 10.0f) << "dragging up raises the value";

    processor.parameters.copyState(); // the state records its changes on its timer; this runs it
    // One undo must bring back the starting value and leave nothing more to undo, so the nine
    // mouse events counted as one transaction.
    ASSERT_TRUE (processor.undo().canUndo());
    processor.undo().undo();
    EXPECT_NEAR (processor.plainValue (Id::level), before, 1.0e-3f);
    EXPECT_FALSE (processor.undo().canUndo()) << "the whole drag was one transaction";
}

TEST_F (SliderContainerFixture, LayoutOfSlidersAndKnobs)
{
    SliderContainer slider (processor.descriptor (Id::level), "level", {});
    slider.setBounds (0, 0, 60, 200);
    const float label = slider.getLabelHeight();
    const float margin = UIScale::scaledMargin();
    // Truncated to int as the container does: a margin at each side of the 60-pixel width.
    const int width = (int) (60.0f - 2.0f * margin);
    EXPECT_EQ (slider.slider.getBounds(), juce::Rectangle<int> ((60 - width) / 2, (int) (label + 2.0f * margin), width,
                                                                 (int) ((float) (int) (200.0f - 4.0f * margin) - label)));

    // compactWidth narrows the slider by the label height less 6 pixels.
    slider.compactWidth = true;
    slider.resized();
    const int compact = (int) ((float) width - label + 6.0f);
    EXPECT_EQ (slider.slider.getWidth(), compact);
    EXPECT_EQ (slider.slider.getX(), (60 - compact) / 2) << "stays centred";

    // A knob takes the full width and everything below the label, with none of the slider's
    // margins.
    KnobContainer knob (processor.descriptor (Id::level), "level", {});
    knob.setBounds (0, 0, 80, 100);
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, (int) label, 80, (int) (100.0f - label))) << "knobs get no margins";
    GuiTest::writeSnapshot (GuiTest::render (knob), "container-knob");
}

TEST_F (SliderContainerFixture, TheEnginesModulatedValueReachesTheLookOnRefresh)
{
    KnobContainer knob (processor.descriptor (Id::level), "level", {});
    knob.attach (processor.parameters);
    knob.setBounds (0, 0, 80, 100);
    EXPECT_TRUE (knob.refreshOnTimer) << "the parameter publishes a display value";

    // Publishing 0.8 for level reaches the look only when refresh() runs, which sets the
    // modulation flag and value.
    processor.kernel().publish (Id::level, 0.8f, true);
    knob.refresh();
    EXPECT_TRUE (knob.lookAndFeel.modulationActive);
    EXPECT_FLOAT_EQ (knob.lookAndFeel.modulationValue, 0.8f);
    // The modulation path is built during painting, so it is empty until the knob is rendered.
    GuiTest::render (knob);
    EXPECT_FALSE (knob.lookAndFeel.modulationPath.isEmpty());
    GuiTest::writeSnapshot (GuiTest::render (knob), "container-knob-modulated");

    knob.refresh();
    EXPECT_FALSE (knob.lookAndFeel.modulationPath.isEmpty()) << "an unchanged value keeps the cached paths";

    // With showsDisplayValue off, refresh() ignores the newly published 0.1 and the look keeps
    // 0.8.
    knob.showsDisplayValue = false;
    processor.kernel().publish (Id::level, 0.1f, true);
    knob.refresh();
    EXPECT_FLOAT_EQ (knob.lookAndFeel.modulationValue, 0.8f);

    // delayTime publishes no display value, so this container has nothing to poll on the timer.
    SliderContainer quiet (processor.descriptor (Id::delayTime), "delay", {});
    quiet.attach (processor.parameters);
    EXPECT_FALSE (quiet.refreshOnTimer) << "nothing published, nothing to refresh";
}

// step() takes the engine's trigger value and returns whether there is still a pulse to draw: 0
// while idle, and a nonzero input starts the pulse at that input.
TEST (KnobPulse, FlashesOnATriggerAndFades)
{
    KnobPulse pulse;
    EXPECT_FALSE (pulse.step (0.0f)) << "idle: nothing to draw";
    EXPECT_TRUE (pulse.step (1.0f));
    EXPECT_FLOAT_EQ (pulse.pulse, 1.0f);

    std::vector<float> values;
    // Collects each decayed value until step() reports nothing left to draw.
    while (pulse.step (0.0f))
        values.push_back (pulse.pulse);
    ASSERT_GE (values.size(), 3u);
    EXPECT_FLOAT_EQ (values[0], 0.96f);
    for (size_t i = 1; i < values.size(); ++i)
    {
        EXPECT_LT (values[i], values[i - 1]);
        EXPECT_GE (values[i], 0.0f);
        // The acceleration is checked only while the value is above zero, because the last step
        // stops at exactly 0 rather than following the curve.
        if (i >= 2 && values[i] > 0.0f)
        {
            EXPECT_GT (values[i - 1] - values[i], values[i - 2] - values[i - 1]) << "falls faster as it fades";
        }
    }
    EXPECT_FLOAT_EQ (values.back(), 0.0f);
    EXPECT_FALSE (pulse.step (0.0f)) << "faded out: no more repaints";

    // A trigger of 0.5 starts the pulse at 0.5, and the same 0.5 on the next step decays it
    // instead of restarting it.
    EXPECT_TRUE (pulse.step (0.5f));
    EXPECT_FLOAT_EQ (pulse.pulse, 0.5f);
    pulse.step (0.5f);
    EXPECT_LT (pulse.pulse, 0.5f) << "a value held by the engine is one trigger, not many";
}

TEST_F (SliderContainerFixture, AKnobReadsItsTriggerWithoutWritingEngineMemory)
{
    KnobContainer knob (processor.descriptor (Id::level), "rate", {});
    // The trigger comes from the second parameter, which is a display-only descriptor with no host
    // parameter.
    knob.secondParameter = dynamic_cast<ParameterUI*> (processor.anyDescriptor (Id::lfoTrigger));
    knob.attach (processor.parameters);
    knob.setBounds (0, 0, 80, 100);
    processor.kernel().publish (Id::lfoTrigger, 1.0f);
    knob.refresh();
    EXPECT_FLOAT_EQ (knob.pulse.pulse, 1.0f);
    // After refresh() the engine still reports 1, so reading the trigger did not clear it.
    EXPECT_FLOAT_EQ (processor.kernel().readDisplayValue (Id::lfoTrigger), 1.0f);
    GuiTest::writeSnapshot (GuiTest::render (knob), "container-knob-pulse");
}

TEST_F (SliderContainerFixture, WaveformKnobDrawsItsNamedShape)
{
    // The first text names the shape, and the look keeps the whole string including the parts
    // after the bars.
    WaveformKnobContainer knob (processor.descriptor (Id::level), "shape", { "waveform|sin|tri|saw" });
    EXPECT_TRUE (knob.lookAndFeel.usesNamedShape);
    EXPECT_EQ (knob.lookAndFeel.shapeName, "waveform|sin|tri|saw");
    knob.setBounds (0, 0, 80, 100);
    GuiTest::writeSnapshot (GuiTest::render (knob), "container-waveform-knob");
    EXPECT_FALSE (knob.lookAndFeel.shapePath.isEmpty());
}

TEST_F (SliderContainerFixture, AnIdentifierWithoutHostParameterLeavesTheSliderUnbound)
{
    SliderContainer container (processor.descriptor (Id::level), "level", {});
    // The lfoTrigger descriptor has no host parameter, so the look is left without a parameter and
    // attach() finds nothing to bind.
    container.setParameter (processor.anyDescriptor (Id::lfoTrigger));
    EXPECT_EQ (container.lookAndFeel.parameter, nullptr);
    container.attach (processor.parameters);
    container.slider.setValue (0.7, juce::sendNotificationSync);
    // Setting the slider leaves level at 50, so nothing links the slider to the host.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::level), 50.0f);
}
