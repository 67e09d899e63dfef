/*
 * Drives the single and double compressor view containers through a test processor. Values are
 * published, refresh is called, the container is rendered, and pixels at shares of the inner
 * window are tested for the level fill. Mouse drags are synthesised on the container, and their
 * effect is read back as plain parameter values and undo history. Each drag is followed by
 * copyState so that it lands in the history at once. The last tests use missing displays and
 * parameters outside the state, and expect nothing to be written.
 */
#include "tests/gui/extra/DynamicsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/CompressorViewContainer.h"
#include "gui/extra/DoubleCompressorViewContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Id = DynamicsParameterList::Id;

    // The fill is translucent over the test background, so the expected pixel is the blend, not
    // the raw colour.
    const juce::Colour levelFill = GuiTest::background.overlaidWith (juce::Colour (0xff00b8f8).withAlpha ((juce::uint8) 51));

    // Whether the pixel at a share of the window's width and height shows the level fill.
    bool filledAt (const juce::Image& image, juce::Rectangle<int> window, float x, float y)
    {
        const auto point = window.toFloat().getRelativePoint (x, y);
        // A tolerance of 6 rather than an exact match, since the pixel is a blend.
        return GuiTest::near (GuiTest::pixel (image, point), levelFill, 6);
    }

    struct CompressorFixture : ::testing::Test
    {
        CompressorFixture()
        {
            container.attach (processor.parameters);
            container.setBounds (0, 0, 320, 240);
        }

        // The container's image after the engine published these values and the editor ticked.
        juce::Image publishAndRender (std::initializer_list<float> values)
        {
            // The values are threshold, slope, knee, level and make-up, in the order the tests
            // below use them.
            processor.publish (Id::compressorView, values);
            container.refresh();
            return GuiTest::render (container);
        }

        juce::Point<float> windowCentre() const { return container.window.getBounds().toFloat().getCentre(); }

        ScopedEditorScale scale { 590.0f };
        DynamicsProcessor processor;
        // Declared after processor so that processor is built first, because this constructor
        // reads its display and the attack and release descriptors. It is also destroyed first.
        CompressorViewContainer container { processor.display (Id::compressorView), "Compressor", processor.descriptor (Id::attack),
                                            processor.descriptor (Id::release) };
    };

    struct DoubleCompressorFixture : ::testing::Test
    {
        DoubleCompressorFixture()
        {
            container.attach (processor.parameters);
            container.setBounds (0, 0, 320, 240);
        }

        // Drags from the window's centre by the given share of its height (upwards positive).
        void dragUp (std::initializer_list<float> shares, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
        {
            // Positions come from the inner window, so the shares are of its height and not of the
            // container's.
            const auto window = container.window.getBounds().toFloat();
            GuiTest::SyntheticMouse mouse (container);
            mouse.press (window.getCentre(), buttons);
            for (float share : shares)
                mouse.drag (window.getCentre().translated (0.0f, -share * window.getHeight()));
            // Releases where the last drag ended, so the list must not be empty. Only the final
            // share decides the values.
            mouse.release (window.getCentre().translated (0.0f, -*(shares.end() - 1) * window.getHeight()));
            processor.parameters.copyState(); // the state's timer would record the drag now
        }

        ScopedEditorScale scale { 590.0f };
        DynamicsProcessor processor;
        // Declared after processor for the same reason as in the single fixture.
        DoubleCompressorViewContainer container { processor.display (Id::doubleLevel), "Gate", processor.descriptor (Id::upperThreshold),
                                                  processor.descriptor (Id::lowerThreshold) };
    };
}

TEST_F (CompressorFixture, PublishedValuesDrawTheCurveAndTheLevelFill)
{
    const auto window = container.window.getBounds();
    // Threshold -30, slope 1, no knee: the diagonal. Level 100 fills all of the area under it.
    auto image = publishAndRender ({ -30.0f, 1.0f, 0.0f, 100.0f, 0.0f });
    // With the diagonal and a full fill, (0.75, 0.75) is below the curve and (0.25, 0.25) above
    // it. The streamed hex shows the actual pixel on failure.
    EXPECT_TRUE (filledAt (image, window, 0.75f, 0.75f)) << GuiTest::hex (GuiTest::pixel (image, window.toFloat().getRelativePoint (0.75f, 0.75f)));
    EXPECT_TRUE (filledAt (image, window, 0.1f, 0.95f));
    EXPECT_FALSE (filledAt (image, window, 0.25f, 0.25f)) << "above the curve";

    // Level 60 fills the left quarter, level 40 nothing.
    image = publishAndRender ({ -30.0f, 1.0f, 0.0f, 60.0f, 0.0f });
    // Level 60 gives a fill fraction of 0.25, so x = 0.2 is inside the fill and x = 0.3 outside.
    EXPECT_TRUE (filledAt (image, window, 0.2f, 0.9f));
    EXPECT_FALSE (filledAt (image, window, 0.3f, 0.9f));
    image = publishAndRender ({ -30.0f, 1.0f, 0.0f, 40.0f, 0.0f });
    EXPECT_FALSE (filledAt (image, window, 0.1f, 0.95f));

    // Make-up 30 dB lifts the whole curve by half the height: the middle is under it now.
    image = publishAndRender ({ -30.0f, 1.0f, 0.0f, 100.0f, 30.0f });
    // At x = 0.6 the diagonal sits 0.4 of the height from the top. Half a height of lift puts it
    // above the window, so y = 0.45 is now under the curve.
    EXPECT_TRUE (filledAt (image, window, 0.6f, 0.45f));

    // The snapshot adds a knee and make-up, which the checks above leave out.
    GuiTest::writeSnapshot (publishAndRender ({ -24.0f, 0.3f, 6.0f, 80.0f, 4.0f }), "compressor-view");
}

TEST_F (CompressorFixture, DiagonalDragsEditOneParameterEachAsOneUndoStep)
{
    const auto window = container.window.getBounds().toFloat();
    // Drag distances are divided by the window's diagonal, not the container's.
    const float diagonal = std::hypot (window.getWidth(), window.getHeight());
    const auto drag = [this] (juce::Point<float> by) {
        GuiTest::SyntheticMouse mouse (container);
        mouse.press (windowCentre());
        mouse.drag (windowCentre() + by);
        mouse.release (windowCentre() + by);
        processor.parameters.copyState(); // the state's timer would record the drag now
    };

    drag ({ 30.0f, 30.0f });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::attack), 30.0f) << "towards the bottom right leaves the first alone";
    // Release changes by the projection over half the diagonal, twice attack's rate of 100 times
    // the projection over the full diagonal. Attack gets the looser 0.05 tolerance for its larger
    // plain scale.
    EXPECT_NEAR (processor.plainValue (Id::release), 0.5f + 60.0f * 0.7071f / (diagonal / 2.0f), 1.0e-3f);
    // One undo restores release and leaves nothing to undo, so press, drag and release form a
    // single step.
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::release), 0.5f) << "one drag, one undo step";
    EXPECT_FALSE (processor.undo().canUndo());

    drag ({ 30.0f, -30.0f });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::release), 0.5f) << "towards the top right leaves the second alone";
    EXPECT_NEAR (processor.plainValue (Id::attack), 30.0f + 100.0f * 60.0f * 0.7071f / diagonal, 0.05f);

    // Far drags push past each end; the values are held at 100 for attack and 1 for release.
    drag ({ 2000.0f, -2000.0f });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::attack), 100.0f) << "held to the range";
    drag ({ 3000.0f, 3000.0f });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::release), 1.0f);

    GuiTest::SyntheticMouse mouse (container);
    // A right-button drag towards the bottom left would lower attack if it counted.
    mouse.press (windowCentre(), juce::ModifierKeys::rightButtonModifier);
    mouse.drag (windowCentre() + juce::Point<float> (-50.0f, 50.0f));
    mouse.release (windowCentre());
    EXPECT_FLOAT_EQ (processor.plainValue (Id::attack), 100.0f) << "the right button drags nothing";
}

TEST (CompressorViewContainer, WithoutPublishedValuesOrHostParametersItDrawsAndDragsNothing)
{
    DynamicsProcessor processor;
    Parameter stranger (0, "NotInTheState", makeNumericRange (0.0f, 1.0f, ParameterKind::Number), 0.5f, 0);
    // Runs once with a display that publishes nothing and once with no display at all.
    for (auto* display : { processor.display (Id::silent), (ParameterUI*) nullptr })
    {
        // The first target is a parameter outside the processor's state and the second is null, so
        // neither drag direction has anything to write.
        CompressorViewContainer container (display, "", &stranger, nullptr);
        container.attach (processor.parameters);
        container.setBounds (0, 0, 200, 150);
        container.refresh();
        // Two renders of the same state must match.
        EXPECT_FALSE (GuiTest::differ (GuiTest::render (container), GuiTest::render (container)));
        GuiTest::SyntheticMouse mouse (container);
        mouse.press ({ 100, 80 });
        mouse.drag ({ 150, 20 });
        mouse.release ({ 150, 20 });
        // No undo step means the drag wrote nothing.
        EXPECT_FALSE (processor.undo().canUndo());
    }
}

TEST_F (DoubleCompressorFixture, AQuarterHeightRaisesBothThresholdsBy15dBAsOneUndoStep)
{
    processor.setPlain (Id::upperThreshold, -30.0f);
    processor.setPlain (Id::lowerThreshold, -50.0f);
    // The setup is recorded as state and the history is cleared, so the only undo step afterwards
    // is the drag's.
    processor.parameters.copyState();
    processor.undo().clearUndoHistory();

    // The drag passes 0.1 and ends at 0.25. Only the end counts, and a quarter of the height is 15
    // dB for both thresholds.
    dragUp ({ 0.1f, 0.25f });
    EXPECT_NEAR (processor.plainValue (Id::upperThreshold), -15.0f, 1.0e-3f);
    EXPECT_NEAR (processor.plainValue (Id::lowerThreshold), -35.0f, 1.0e-3f);
    processor.undo().undo();
    EXPECT_NEAR (processor.plainValue (Id::upperThreshold), -30.0f, 1.0e-3f);
    EXPECT_NEAR (processor.plainValue (Id::lowerThreshold), -50.0f, 1.0e-3f);
    EXPECT_FALSE (processor.undo().canUndo());

    // Half a height is 30 dB. Upper would pass 0 and stops there, while lower goes from -50 to
    // -20.
    dragUp ({ 0.5f });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::upperThreshold), 0.0f) << "clamped at 0 dB";
    EXPECT_NEAR (processor.plainValue (Id::lowerThreshold), -20.0f, 1.0e-3f);

    // Two heights down is -120 dB, so both hit the -60 dB floor.
    dragUp ({ -2.0f });
    EXPECT_FLOAT_EQ (processor.plainValue (Id::upperThreshold), -60.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowerThreshold), -60.0f);

    dragUp ({ 0.3f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::upperThreshold), -60.0f) << "the right button drags nothing";
}

TEST_F (DoubleCompressorFixture, RefreshTakesThresholdsAndLevel)
{
    const auto window = container.window.getBounds();
    processor.setPlain (Id::upperThreshold, -10.0f);
    processor.setPlain (Id::lowerThreshold, -40.0f);
    processor.publish (Id::doubleLevel, { 0.0f });
    container.refresh();
    // refresh copies the parameters' thresholds into what the window shows.
    EXPECT_FLOAT_EQ (container.window.shown.upper, -10.0f);
    EXPECT_FLOAT_EQ (container.window.shown.lower, -40.0f);
    auto image = GuiTest::render (container);
    // Level 0 dB is a full fill, matching doubleFillFraction.
    EXPECT_TRUE (filledAt (image, window, 0.9f, 0.9f)) << "level 0 dB fills all of the area under the curve";
    EXPECT_TRUE (filledAt (image, window, 0.5f, 0.7f));
    EXPECT_FALSE (filledAt (image, window, 0.1f, 0.1f));
    GuiTest::writeSnapshot (image, "double-compressor-view");

    processor.publish (Id::doubleLevel, { -60.0f });
    container.refresh();
    image = GuiTest::render (container);
    EXPECT_FALSE (filledAt (image, window, 0.5f, 0.9f)) << "-60 dB: no fill";

    // The dimmed look is only snapshotted, not pixel-checked.
    container.setDimmed (true);
    GuiTest::writeSnapshot (GuiTest::render (container), "double-compressor-view-dimmed");
}

TEST (DoubleCompressorViewContainer, WithoutPublishedValuesOrHostParametersNothingBreaks)
{
    DynamicsProcessor processor;
    Parameter stranger (0, "NotInTheState", makeNumericRange (-60.0f, 0.0f, ParameterKind::Decibels), -5.0f, 0);
    struct Case
    {
        ParameterUI* display;
        Parameter *upper, *lower;
    };
    // Covers a silent display with an outside upper, no display and no parameters, and a real
    // upper threshold with no lower.
    for (const auto& c : { Case { processor.display (Id::silent), &stranger, nullptr }, Case { nullptr, nullptr, nullptr },
                           Case { nullptr, processor.descriptor (Id::upperThreshold), nullptr } })
    {
        DoubleCompressorViewContainer container (c.display, "", c.upper, c.lower);
        container.attach (processor.parameters);
        container.setBounds (0, 0, 200, 150);
        container.refresh();
        GuiTest::render (container);
        GuiTest::SyntheticMouse mouse (container);
        mouse.press ({ 100, 80 });
        // An upward drag of 60 px in a 150 px container, which raises any attached upper
        // threshold.
        mouse.drag ({ 100, 20 });
        mouse.release ({ 100, 20 });
    }
    // Lower is still at -40 after the loop, so no case wrote it.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowerThreshold), -40.0f) << "nothing writes a missing parameter";
    // Only the third case's real upper threshold can have been raised above -10.
    EXPECT_GT (processor.plainValue (Id::upperThreshold), -10.0f) << "a threshold that is there is still dragged";
}
