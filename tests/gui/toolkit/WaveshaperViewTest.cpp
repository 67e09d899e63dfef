/*
 * Checks the waveshaper window's drawn curve and its drag behaviour. One input ramp runs through a
 * Waveshaper block and through the window's curveValues with matching settings, and the outputs
 * must agree bit for bit; worked values pin a few curves. The container tests drag the window to
 * move two parameters in one undo step, and show that a container without drag parameters, or too
 * small for a window, changes nothing.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/WaveshaperViewContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // 201 inputs from -1.6 to 1.6 in steps of 1.6 / 100 = 0.016, with i = 0 giving exactly 0.
    std::vector<float> ramp()
    {
        std::vector<float> inputs;
        for (int i = -100; i <= 100; ++i)
            inputs.push_back ((float) i / (100.0f / 1.6f));
        return inputs;
    }
}

TEST (WaveshaperWindow, TheCurveIsWhatTheEnginePlays)
{
    // Out-of-range numbers -3 and 12 are included, so window and engine must treat them alike.
    for (int algorithm : { 0, 1, 2, 3, 4, 5, 6, 7, 8, -3, 12 })
    {
        WaveshaperWindow window;
        window.algorithm = algorithm;
        window.strength = 0.3f;
        window.depth = 0.6f;
        window.period = 0.4f;

        Waveshaper block;
        block.rippleEnabled = true;
        block.prepare (1, 44100.0);
        block.setAlgorithm (algorithm);
        WaveshaperParameters settings;
        settings.strength.setConstant (0.3f);
        settings.depth.setConstant (0.6f);
        settings.period.setConstant (0.4f);
        settings.offset.setConstant (0.0f);
        auto played = ramp();
        // The ramp is shaped in place, so played ends up holding the engine's output for each
        // input.
        block.process (played.data(), played.size(), 0, settings);

        const auto drawn = window.curveValues (ramp());
        ASSERT_EQ (drawn.size(), played.size());
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (drawn[i])) << algorithm;
            // ASSERT_EQ compares floats exactly, so the window must compute the very same values,
            // not an approximation.
            ASSERT_EQ (drawn[i], played[i]) << "algorithm " << algorithm << " input " << ramp()[i];
        }
    }
}

TEST (WaveshaperWindow, WorkedCurves)
{
    WaveshaperWindow window;
    const auto clipped = window.curveValues ({ -1.6f, -0.5f, 0.5f, 1.6f });
    EXPECT_EQ (clipped, (std::vector<float> { -1.0f, -0.5f, 0.5f, 1.0f })) << "the defaults draw a clipped diagonal";

    window.algorithm = 2;
    window.strength = 0.0f;
    // 1.6 gives tanh (0.8) / tanh (0.5) ≈ 1.437, above 1.
    EXPECT_NEAR (window.curveValues ({ 1.6f })[0], std::tanh (0.8f) / std::tanh (0.5f), 1.0e-3f) << "beyond the +-1 grid lines";
    window.algorithm = 3;
    window.strength = 1.0f;
    EXPECT_NEAR (window.curveValues ({ 1.6f })[0], 1.0f, 1.0e-3f);
    window.strength = 0.0f;
    // 1 - exp (-0.8) ≈ 0.551, while strength 1 reaches 1.
    EXPECT_NEAR (window.curveValues ({ 1.6f })[0], 1.0f - std::exp (-0.8f), 1.0e-3f);
}

TEST (WaveshaperViewContainer, DragsMoveOffsetAndDepthAsOneUndoStep)
{
    using Id = ControlsParameterList::Id;
    ScopedEditorScale scale (590.0f);
    ControlsProcessor processor;
    WaveshaperViewContainer container (processor.anyDescriptor (Id::lfoTrigger), "", processor.descriptor (Id::level), processor.descriptor (Id::delayTime));
    container.attach (processor.parameters);
    container.setBounds (0, 0, 200, 160);
    const auto area = container.window.getBounds().toFloat();
    // The window spans -1.6..1.6 vertically, so one unit is its height over 3.2; the horizontal
    // step is the width over 1.6.
    const float unitHeight = area.getHeight() / (2.0f * 1.6f);
    const float halfWidth = area.getWidth() / 1.6f;
    {
        GuiTest::SyntheticMouse mouse (container);
        const auto centre = area.getCentre();
        mouse.press (centre);
        mouse.drag (centre + juce::Point<float> (0.25f * halfWidth, -0.1f * unitHeight));
        mouse.release (centre + juce::Point<float> (0.25f * halfWidth, -0.1f * unitHeight));
    }
    EXPECT_NEAR (processor.plainValue (Id::level), 60.0f, 1.0f) << "up by a tenth of the unit: +10";
    EXPECT_NEAR (processor.plainValue (Id::delayTime), 0.75f, 0.02f) << "right by a quarter of half the width: +0.25";
    // One undo restores both start values and leaves nothing more, so press, drag and release
    // formed one transaction.
    processor.parameters.copyState();
    processor.undo().undo();
    EXPECT_NEAR (processor.plainValue (Id::level), 50.0f, 1.0e-3f);
    EXPECT_NEAR (processor.plainValue (Id::delayTime), 0.5f, 1.0e-3f);
    EXPECT_FALSE (processor.undo().canUndo());

    // These settings only shape the saved snapshot.
    container.window.algorithm = 4;
    container.window.depth = 0.5f;
    container.window.offset = 0.3f;
    GuiTest::writeSnapshot (GuiTest::render (container), "waveshaper");
}

TEST (WaveshaperViewContainer, WithoutDragParametersOrSizeItOnlyDraws)
{
    using Id = ControlsParameterList::Id;
    ControlsProcessor processor;
    WaveshaperViewContainer bare (processor.anyDescriptor (Id::lfoTrigger), "");
    bare.attach (processor.parameters);
    bare.setBounds (0, 0, 100, 100);
    GuiTest::SyntheticMouse (bare).click ({ 50, 50 });
    EXPECT_EQ (bare.window.firstParameter, nullptr);

    WaveshaperViewContainer tiny (processor.anyDescriptor (Id::lfoTrigger), "", processor.descriptor (Id::level), processor.descriptor (Id::delayTime));
    tiny.attach (processor.parameters);
    tiny.setBounds (0, 0, 4, 4);
    EXPECT_TRUE (tiny.window.getBounds().isEmpty());
    // Built by hand and sent straight to the window, whose bounds are empty.
    juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 1, 1 }, juce::ModifierKeys::leftButtonModifier, 1, 0, 0, 0, 0,
                            &tiny.window, &tiny.window, juce::Time(), { 0, 0 }, juce::Time(), 1, true);
    tiny.window.mouseDown (event);
    tiny.window.mouseDrag (event);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::level), 50.0f) << "a zero-sized window changes nothing";
}
