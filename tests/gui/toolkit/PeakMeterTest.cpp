/*
 * Tests how PeakMeterView maps published values to bar levels and lays out its bars and fills. It
 * also tests that PeakMeterContainer reports a change only when the value or the layout differs
 * from the previous refresh. The container is attached to one parameter of a ControlsProcessor,
 * and each value is published through the processor's kernel before a refresh reads it.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/PeakMeterContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

TEST (PeakMeterView, ValueMapping)
{
    struct Case { float published; bool decibels, bipolar; float mapped; };
    // In decibel mode the cases fit a linear map from 100 (level 0) to 46.6667 (level 1), clamped
    // to 0..1: 73.3333 gives 0.5, and 20 and 120 clamp. Plain values clamp to 0..1, and bipolar
    // values clamp to −1..1.
    const Case cases[] = {
        { 100.0f, true, false, 0.0f }, { 20.0f, true, false, 1.0f }, { 46.6667f, true, false, 1.0f },
        { 73.3333f, true, false, 0.5f }, { 120.0f, true, false, 0.0f },
        { 0.5f, false, false, 0.5f }, { -0.5f, false, false, 0.0f }, { 2.0f, false, false, 1.0f },
        { -0.5f, false, true, -0.5f }, { -3.0f, false, true, -1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (PeakMeterView::mappedValue (c.published, c.decibels, c.bipolar), c.mapped, 1.0e-3f) << c.published;
}

TEST (PeakMeterView, BarsAndFills)
{
    ScopedEditorScale scale (590.0f);
    PeakMeterView view;
    view.stereo = true;
    const float gap = 2.0f * getScaledLineThickness();
    const auto left = view.barArea (0, 2, 100.0f, 80.0f);
    const auto right = view.barArea (1, 2, 100.0f, 80.0f);
    // Two bars share 60 % of the 100-pixel width minus one gap, so each is (60 − gap) / 2 wide.
    // Starting at x 20 centres the 60 pixels.
    EXPECT_NEAR (left.getWidth(), (60.0f - gap) / 2.0f, 1.0e-4f);
    EXPECT_NEAR (right.getX() - left.getRight(), gap, 1.0e-4f);
    EXPECT_NEAR (left.getX(), 20.0f, 1.0e-4f) << "together 60 per cent of the width, centred";

    const juce::Rectangle<float> bar (0.0f, 0.0f, 10.0f, 80.0f);
    view.bipolar = true;
    // Bipolar fills grow from the centre at y 40. +0.5 fills 20 pixels upward and −1 fills the 40
    // pixels below.
    EXPECT_EQ (view.filledArea (bar, 0.5f), juce::Rectangle<float> (0, 20, 10, 20)) << "a quarter of the height above the centre";
    EXPECT_EQ (view.filledArea (bar, -1.0f), juce::Rectangle<float> (0, 40, 10, 40)) << "the lower half";
    view.bipolar = false;
    view.fillFromBottom = true;
    // With fillFromBottom, level 0 lights the whole bar and level 1 lights none of it.
    EXPECT_EQ (view.filledArea (bar, 0.0f), bar) << "fully lit at the top of the scale";
    EXPECT_TRUE (view.filledArea (bar, 1.0f).isEmpty());
}

TEST (PeakMeterContainer, RepaintsOnlyWhenAValueOrTheLayoutChanged)
{
    ScopedEditorScale scale (590.0f);
    ControlsProcessor processor;
    PeakMeterContainer meter (dynamic_cast<ParameterUI*> (processor.anyDescriptor (ControlsParameterList::lfoTrigger)), "peak");
    meter.attach (processor.parameters);
    meter.setBounds (0, 0, 40, 120);
    meter.view.fillFromBottom = true;

    processor.kernel().publish (ControlsParameterList::lfoTrigger, 90.0f);
    meter.refresh();
    // The first refresh after publishing 90 sees a new value.
    EXPECT_TRUE (meter.lastRefreshChanged());
    meter.refresh();
    EXPECT_FALSE (meter.lastRefreshChanged()) << "the same value draws nothing new";
    meter.view.stereo = true;
    meter.refresh();
    // Changing the layout with the same value still counts as a change.
    EXPECT_TRUE (meter.lastRefreshChanged()) << "switching to two bars repaints once";
    meter.refresh();
    EXPECT_FALSE (meter.lastRefreshChanged());
    GuiTest::writeSnapshot (GuiTest::render (meter), "peak-meter");
}
