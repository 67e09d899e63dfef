/*
 * Tests the oscilloscope container around a curves component whose clock is the fixture's own now,
 * so each frame moves time by an exact amount. The fixture builds the container at 300 by 120 for
 * every test. frameAfter first advances now and then calls update, and it is the only way these
 * tests let time pass. The tests check that a click pauses and resumes the elapsed time, that the
 * clock wraps by the repeat period without losing small steps, and that the curves sit inside the
 * container's margins with the expected colours.
 */
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/MultiOscilloscopeContainer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct OscilloscopeFixture : ::testing::Test
    {
        OscilloscopeFixture()
        {
            container.setBounds (0, 0, 300, 120);
        }

        MultiCurvesComponent& curves() { return *container.curves; }
        void frameAfter (double milliseconds)
        {
            now += milliseconds;
            curves().update();
        }

        ScopedEditorScale scale { 590.0f };
        // The clock starts at 1000 rather than 0, so the checks below show that elapsed counts
        // time passed and not the clock's absolute value.
        double now = 1000.0;
        // now is declared above container, so it is set before the lambda that the curves call to
        // read it.
        MultiOscilloscopeContainer container { nullptr, "SCOPE", std::make_unique<MultiCurvesComponent> ([this] { return now; }) };
    };
}

TEST_F (OscilloscopeFixture, AClickPausesAndASecondOneResumesFromTheSamePlace)
{
    EXPECT_FALSE (curves().isOpaque());
    frameAfter (100.0);
    EXPECT_DOUBLE_EQ (curves().elapsed, 100.0);
    const auto running = GuiTest::render (container);
    GuiTest::writeSnapshot (running, "multi-oscilloscope");

    GuiTest::SyntheticMouse mouse (container);
    const auto centre = curves().getBoundsInParent().getCentre().toFloat();
    mouse.click (centre);
    EXPECT_TRUE (curves().paused);
    // The two paused frames add up to 350 ms, yet elapsed stays at 100. After resuming, a 50 ms
    // frame brings it to 150, so paused time is skipped and never caught up.
    frameAfter (100.0);
    frameAfter (250.0);
    EXPECT_DOUBLE_EQ (curves().elapsed, 100.0);
    EXPECT_FALSE (GuiTest::differ (running, GuiTest::render (container))) << "frozen where they were";

    mouse.rightClick (centre);
    EXPECT_FALSE (curves().paused) << "any button flips the pause";
    frameAfter (50.0);
    EXPECT_DOUBLE_EQ (curves().elapsed, 150.0);
    EXPECT_TRUE (GuiTest::differ (running, GuiTest::render (container)));
}

TEST_F (OscilloscopeFixture, TheClockWrapsAndKeepsMovingAfterDays)
{
    const double period = curves().repeatPeriod();
    ASSERT_GT (period, 0.0);
    // The shift grows by one wave (points / 2) per period: the curves look the same again.
    curves().elapsed = period;
    EXPECT_NEAR (curves().shift(), curves().points * 0.5f, 1.0e-3f);
    curves().elapsed = 0.0;

    // Three days is 259,200,000 ms. After that one frame, elapsed must equal this value modulo the
    // period, so a large step is reduced and not piled up.
    const double threeDays = 3.0 * 24 * 3600 * 1000;
    frameAfter (threeDays);
    EXPECT_LT (curves().elapsed, period);
    EXPECT_NEAR (curves().elapsed, std::fmod (threeDays, period), 1.0e-3);

    // A frame of 16 ms still moves the curves by 16 ms.
    const double before = curves().elapsed;
    frameAfter (16.0);
    // Adding period before fmod keeps the difference positive when the 16 ms step crosses a wrap.
    EXPECT_NEAR (std::fmod (curves().elapsed - before + period, period), 16.0, 1.0e-6);
    // Fractions of a millisecond are carried, not lost.
    frameAfter (0.5);
    frameAfter (0.5);
    EXPECT_NEAR (std::fmod (curves().elapsed - before + period, period), 17.0, 1.0e-6);
}

TEST_F (OscilloscopeFixture, LayoutAndColours)
{
    EXPECT_TRUE (container.refreshOnTimer);
    EXPECT_FALSE (container.repaintRequested);
    const auto area = curves().getBoundsInParent();
    EXPECT_EQ (area.getX(), (int) container.getLeftMargin());
    EXPECT_EQ (area.getY(), (int) container.getTopMargin());
    // The label is either hidden or given no area, so the curves take all the space inside the
    // margins.
    EXPECT_FALSE (container.label.isVisible() && ! container.label.getBounds().isEmpty());
    // centre is half the height in integer division, so an odd height rounds down.
    EXPECT_FLOAT_EQ (curves().centre, (float) (area.getHeight() / 2));
    EXPECT_EQ (MultiCurvesComponent::backgroundColour (1.0f), juce::Colour (0x0dbddfeb));
    EXPECT_EQ (curves().colours[3][1], juce::Colour (0xffb6493f));

    // A height of 1 gives centre 0 (1 / 2 in integers), and the render checks that drawing still
    // works at that size.
    curves().setSize (50, 1);
    EXPECT_FLOAT_EQ (curves().centre, 0.0f);
    GuiTest::render (curves());
}
