/*
 * Checks the corner points ADSRShape::createPath produces from four envelope positions. It also
 * checks that an ADSRContainer lays out one slider per parameter, draws its shape from the
 * attached values, and reports the right-clicked column's parameter to its delegate.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/ADSRContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

TEST (ADSRShape, Vertices)
{
    using E = PathElement;
    struct Case { const char* what; std::array<float, 4> positions; std::vector<juce::Point<float>> points; };
    // In a 400 × 100 area, attack and decay each span 100 × their position and the sustain plateau
    // spans a fixed 100 at y = 100 × (1 − sustain). For example, 0.2, 0.2, 0.5 gives x 20, then x
    // 40 at y 50, with the plateau ending at 140.
    const Case cases[] = {
        { "all zero", { 0, 0, 0, 0 }, { { 0, 100 }, { 0, 0 }, { 0, 100 }, { 100, 100 }, { 100, 100 } } },
        { "sustain full", { 0.5f, 0.5f, 1, 0 }, { { 0, 100 }, { 50, 0 }, { 100, 0 }, { 200, 0 }, { 200, 100 } } },
        { "release full", { 0.2f, 0.2f, 0.5f, 1 }, { { 0, 100 }, { 20, 0 }, { 40, 50 }, { 140, 50 }, { 400, 100 } } },
        { "attack and decay full", { 1, 1, 0.5f, 0.5f }, { { 0, 100 }, { 100, 0 }, { 200, 50 }, { 300, 50 }, { 350, 100 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto elements = elementsOf (ADSRShape::createPath (400.0f, 100.0f, c.positions));
        // A start, four line segments and a close. Only the first five points are compared.
        ASSERT_EQ (elements.size(), 6u);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_NEAR (elements[i].point.x, c.points[i].x, 1.0e-3f) << i;
            EXPECT_NEAR (elements[i].point.y, c.points[i].y, 1.0e-3f) << i;
        }
        EXPECT_EQ (elements.back().kind, E::close);
    }
}

TEST (ADSRContainer, ColumnsSlidersAndValueEntry)
{
    ScopedEditorScale scale (590.0f);
    ControlsProcessor processor;
    using Id = ControlsParameterList::Id;
    // The level descriptor plus three more give the four sliders checked below.
    ADSRContainer envelope (processor.descriptor (Id::level), { processor.descriptor (Id::delayTime), processor.descriptor (Id::lfoRate),
                                                               processor.descriptor (Id::filterState) }, "envelope");
    envelope.attach (processor.parameters);
    envelope.setBounds (0, 0, 200, 150);
    ASSERT_EQ (envelope.sliders.size(), 4u);
    EXPECT_FALSE (envelope.labelShown);
    // Level's default of 50 in 0..100 becomes position 0.5.
    EXPECT_NEAR (envelope.shape.positions[0], 0.5f, 1.0e-3f) << "the attachment's first update drew the shape";
    // The expression reduces to the 200-pixel width minus a scaled margin on each side.
    EXPECT_EQ (envelope.shape.getWidth(), (int) (4.0f * (200.0f - 2.0f * UIScale::scaledMargin()) / 4.0f));
    GuiTest::writeSnapshot (GuiTest::render (envelope), "adsr");

    RecordingContainerDelegate delegate;
    envelope.delegate = &delegate;
    GuiTest::SyntheticMouse mouse (envelope);
    // With four equal 50-pixel columns in 200 pixels, x 120 falls in the third column and x 170
    // falls in the fourth.
    mouse.rightClick ({ 120, 75 });
    mouse.rightClick ({ 170, 75 });
    ASSERT_EQ (delegate.calls.size(), 2u);
    EXPECT_EQ (delegate.calls[0][0].name, "LfoRate") << "third quarter: the sustain column, named by its identifier";
    EXPECT_EQ (delegate.calls[1][0].name, "FilterState");
    // Right-clicks only ask the delegate; level keeps its default of 50.
    EXPECT_EQ (processor.plainValue (Id::level), 50.0f);
}
