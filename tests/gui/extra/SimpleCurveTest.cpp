/*
 * Tests SimpleCurveContainer and the pieces it is built from. These are the pure SimpleCurve
 * functions (output, its inverse input, and dragValue), the static path and dot geometry of
 * SimpleCurveView, and the container's behaviour. That behaviour covers mouse drags and
 * double-click reset, the polarity selector, drawing of published values, and running without a
 * host parameter. The fixture builds containers on a PadAndFilterProcessor, attaching to the state
 * before setting bounds and refreshing. Some tests also write snapshot images of the rendered
 * curve.
 */
#include "tests/gui/extra/PadAndFilterTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/SimpleCurveContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Id = PadAndFilterParameterList::Id;

    // Two left clicks 50 ms apart through the root's window (a SyntheticMouse keeps it there),
    // timed after anything that mouse sent.
    void doubleClick (juce::Component& root, juce::Point<float> where)
    {
        // Events are fed straight to the window peer, so the root must be on screen or the test
        // stops here.
        auto* peer = root.getPeer();
        ASSERT_NE (peer, nullptr);
        // Each click is a left-button press followed by a release 10 ms later, and the second
        // click starts 50 ms after the first: times start, start + 10, start + 50 and start + 60.
        const auto start = juce::Time::currentTimeMillis() + 600000;
        for (juce::int64 t : { start, start + 50 })
        {
            for (int mods : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys (mods),
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        t + (mods == 0 ? 10 : 0));
        }
    }

    struct SimpleCurveFixture : ::testing::Test
    {
        // Declared before the processor so the scale is already set when containers are built and
        // laid out.
        ScopedEditorScale scale { 590.0f };
        PadAndFilterProcessor processor;

        std::unique_ptr<SimpleCurveContainer> make (bool withDot, bool withPolarity)
        {
            // Flags choose whether the level dot and the polarity selector exist; null leaves each
            // one out.
            auto curve = std::make_unique<SimpleCurveContainer> (
                processor.descriptor (Id::curveShape), "curve",
                withDot ? dynamic_cast<ParameterUI*> (processor.anyDescriptor (Id::curveLevel)) : nullptr,
                withPolarity ? processor.descriptor (Id::curvePolarity) : nullptr);
            // Attach comes before setBounds and refresh, so layout and the first draw see the
            // bound parameters.
            curve->attach (processor.parameters);
            curve->setBounds (0, 0, 240, 260);
            curve->refresh();
            return curve;
        }
    };
}

TEST (SimpleCurve, OutputAndItsInverse)
{
    struct Case
    {
        float curve, h, s;
    };
    // Each case is output (curve, h) = s. With curve 0.5 and h 0.5 the result is 0.5 * (1 - 0.5) =
    // 0.25.
    const Case cases[] = {
        { 0.0f, 0.5f, 0.5f },   // straight
        { 0.5f, 0.5f, 0.25f },  // positive values bend below the diagonal: 0.5 (1 - x)
        { -0.5f, 0.5f, 0.75f }, // negative ones above
        { 0.9f, 1.0f, 1.0f },   // the ends stay put
        { -0.9f, -1.0f, -1.0f },
        { 0.5f, -0.5f, -0.25f }, // odd
        // Where the formula divides zero by zero the curve keeps the value every other curve has.
        { 1.0f, 1.0f, 1.0f },
        { 1.0f, -1.0f, -1.0f },
        { -1.0f, 0.0f, 0.0f },
        { 1.0f, 0.5f, 0.0f }, // and elsewhere it is the formula's
        { -1.0f, 0.25f, 1.0f },
        { 3.0f, 0.5f, 0.0f }, // values beyond -1..1 draw as the nearest end
    };
    for (const auto& c : cases)
        EXPECT_NEAR (SimpleCurve::output (c.curve, c.h), c.s, 1e-6f) << "x " << c.curve << " h " << c.h;

    // input must undo output for every curve strictly inside -1..1 and every h, within 1e-5.
    for (float x : { -0.9f, -0.5f, 0.0f, 0.3f, 0.9f })
        for (float h : { -1.0f, -0.7f, -0.2f, 0.0f, 0.4f, 0.8f, 1.0f })
            EXPECT_NEAR (SimpleCurve::input (x, SimpleCurve::output (x, h)), h, 1e-5f) << "x " << x << " h " << h;
    // At the ends of the curve range input returns these values exactly, with no division by zero.
    EXPECT_EQ (SimpleCurve::input (1.0f, 0.0f), 0.0f);
    EXPECT_EQ (SimpleCurve::input (-1.0f, 1.0f), 1.0f);
}

TEST (SimpleCurve, PathsAreFiniteAndBipolarIsPointSymmetric)
{
    for (float x : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
        for (bool bipolar : { false, true })
            for (const auto& element : elementsOf (SimpleCurveView::curvePath (x, 200.0f, 100.0f, bipolar)))
                ASSERT_TRUE (std::isfinite (element.point.x) && std::isfinite (element.point.y)) << x << bipolar;

    // Bipolar path for curve 0.6 in a 200 by 100 box.
    const auto elements = elementsOf (SimpleCurveView::curvePath (0.6f, 200.0f, 100.0f, true));
    // One start point plus 101 samples, g = 0 to 1 in steps of 0.01.
    ASSERT_EQ (elements.size(), 102u);
    // Starts at the bottom-left and ends at the top-right, since y grows downward.
    EXPECT_EQ (elements.front().point, juce::Point<float> (0.0f, 100.0f));
    EXPECT_EQ (elements.back().point, juce::Point<float> (200.0f, 0.0f));
    for (size_t i = 1; i < 50; ++i)
    {
        // Point symmetry about the centre (100, 50): each pair of samples mirrored in g adds up to
        // (200, 100).
        const auto p = elements[i + 1].point, q = elements[101 - i].point; // g = i/100 and 1 - i/100
        EXPECT_NEAR (p.x + q.x, 200.0f, 1e-3f);
        EXPECT_NEAR (p.y + q.y, 100.0f, 1e-3f);
    }
}

TEST (SimpleCurve, DotsAndDrags)
{
    // On a straight curve, level 0.5 sits halfway across when unipolar. Bipolar maps -1..1 over
    // the width, so 0.5 lands three quarters across at (150, 25).
    EXPECT_EQ (SimpleCurveView::dotCentre (0.0f, 0.5f, 200.0f, 100.0f, false), juce::Point<float> (100.0f, 50.0f));
    EXPECT_EQ (SimpleCurveView::dotCentre (0.0f, 0.5f, 200.0f, 100.0f, true), juce::Point<float> (150.0f, 25.0f));
    // With curve 0.5, output at h 0.5 is 0.25, so a level of 0.25 puts the dot at h 0.5, halfway
    // across at x 100.
    const auto onCurve = SimpleCurveView::dotCentre (0.5f, 0.25f, 200.0f, 100.0f, false);
    EXPECT_NEAR (onCurve.x, 100.0f, 1e-3f) << "the dot sits where the curve has that level";

    struct Drag
    {
        float dx, dy, from, to;
    };
    // On a 300 by 200 view, a drag of half the view's size adds 1 and the opposite drag subtracts
    // 1. A drag right and up, or no movement, leaves the value as it was.
    for (const auto& c : { Drag { 150.0f, 100.0f, 0.0f, 1.0f }, Drag { -150.0f, -100.0f, 0.5f, -0.5f },
                           Drag { 100.0f, -100.0f, 0.2f, 0.2f }, Drag { 0.0f, 0.0f, 0.3f, 0.3f } })
        EXPECT_NEAR (SimpleCurve::dragValue (c.from, c.dx, c.dy, 300.0f, 200.0f), c.to, 0.02f) << c.dx << ", " << c.dy;
    // A view of zero size returns the starting value unchanged.
    EXPECT_EQ (SimpleCurve::dragValue (0.4f, 10.0f, 10.0f, 0.0f, 0.0f), 0.4f) << "a view without size";
}

TEST_F (SimpleCurveFixture, AHalfDiagonalDragAddsOneClampedAndADoubleClickResetsAsOneUndoStep)
{
    auto curve = make (false, true);
    // Current state is copied and the history cleared, so the drag and the reset are the only undo
    // steps.
    processor.parameters.copyState();
    processor.undo().clearUndoHistory();
    const auto view = curve->view.getBounds().toFloat();
    {
        GuiTest::SyntheticMouse mouse (*curve);
        // Pressed 10 pixels inside the top-left corner, so the later offsets are measured from
        // there.
        mouse.press (view.getTopLeft() + juce::Point<float> (10.0f, 10.0f));
        // A quarter of the view's width and height moves the shape from 0 to 0.5.
        mouse.drag (view.getTopLeft() + juce::Point<float> (10.0f, 10.0f) + juce::Point<float> (view.getWidth(), view.getHeight()) / 4.0f);
        EXPECT_NEAR (processor.plainValue (Id::curveShape), 0.5f, 0.02f) << "a quarter diagonal";
        mouse.drag (view.getTopLeft() + juce::Point<float> (10.0f, 10.0f) + juce::Point<float> (view.getWidth(), view.getHeight()) / 2.0f);
        EXPECT_NEAR (processor.plainValue (Id::curveShape), 1.0f, 0.02f) << "the half diagonal adds 1";
        mouse.drag (view.getBottomRight());
        EXPECT_FLOAT_EQ (processor.plainValue (Id::curveShape), 1.0f) << "clamped to the range";
        mouse.release (view.getBottomRight());
    }
    // A change marks the view dirty until the next refresh clears it.
    EXPECT_TRUE (curve->view.dirty);
    curve->refresh();
    EXPECT_FALSE (curve->view.dirty);

    // Bipolar is switched on first, to show the double-click still resets to the default 0.
    processor.setPlain (Id::curvePolarity, 1.0f);
    GuiTest::SyntheticMouse mouse (*curve);
    processor.parameters.copyState();
    doubleClick (*curve, view.getCentre());
    EXPECT_FLOAT_EQ (processor.plainValue (Id::curveShape), 0.0f) << "the default";
    EXPECT_TRUE (curve->view.dirty) << "repainted at the next refresh";

    processor.parameters.copyState();
    // The first undo removes only the reset and the second only the drag, so each was its own
    // step.
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::curveShape), 1.0f) << "the reset is undone on its own";
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::curveShape), 0.0f) << "then the drag";
}

TEST_F (SimpleCurveFixture, ThePolarityChoiceSelectsBipolarAtAttachAndOnChange)
{
    // Polarity is set before make so the check below sees what attach reads.
    processor.setPlain (Id::curvePolarity, 1.0f);
    auto curve = make (false, true);
    ASSERT_NE (curve->polaritySelector, nullptr);
    EXPECT_TRUE (curve->view.bipolar) << "choice 1 at attach";
    processor.setPlain (Id::curvePolarity, 0.0f);
    EXPECT_FALSE (curve->view.bipolar);
    processor.setPlain (Id::curvePolarity, 1.0f);
    EXPECT_TRUE (curve->view.bipolar);

    // Two choice buttons, a quarter of the height each, in the bottom-right corner.
    const auto view = curve->view.getBounds(), selector = curve->polaritySelector->getBounds();
    // Right and bottom edges match the view's, within a pixel.
    EXPECT_NEAR (selector.getRight(), view.getRight(), 1);
    EXPECT_NEAR (selector.getBottom(), view.getBottom(), 1);
    // Half the view's height and a fifth of its width.
    EXPECT_NEAR (selector.getHeight(), 0.5 * view.getHeight(), 1);
    EXPECT_NEAR (selector.getWidth(), 0.2 * view.getWidth(), 1);
    EXPECT_FALSE (curve->polaritySelector->labelShown);

    processor.setPlain (Id::curveShape, 0.6f);
    curve->refresh();
    // Snapshot of a bipolar curve with shape 0.6.
    GuiTest::writeSnapshot (GuiTest::render (*curve), "simple-curve-bipolar");
}

TEST_F (SimpleCurveFixture, PublishedValuesDrawASecondCurveAndADotOnlyInsideTheRange)
{
    auto curve = make (true, false);
    const auto& v = curve->view;
    // Renders the whole container and samples the pixel where the dot for a level sits on a
    // straight unipolar curve.
    const auto dotPixel = [&] (float level) {
        const auto centre = SimpleCurveView::dotCentre (0.0f, level, (float) v.getWidth(), (float) v.getHeight(), false);
        return GuiTest::pixel (GuiTest::render (*curve), v.getPosition().toFloat() + centre);
    };

    processor.kernel().publish (Id::curveLevel, 0.25f);
    curve->refresh();
    EXPECT_TRUE (GuiTest::near (dotPixel (0.25f), juce::Colour (0xff00b8f8), 30));
    // 1.5 lies outside -1..1, so no dot is drawn at the old position.
    processor.kernel().publish (Id::curveLevel, 1.5f);
    curve->refresh();
    EXPECT_FALSE (GuiTest::near (dotPixel (0.25f), juce::Colour (0xff00b8f8), 30)) << "levels outside -1..1 draw no dot";

    processor.kernel().publish (Id::curveShape, 0.9f); // the engine plays x = 0.8
    curve->refresh();
    // publishedPlainValue holds 0.8 after the 0.9 published above.
    EXPECT_NEAR (v.publishedPlainValue, 0.8f, 1e-5f);
    processor.kernel().publish (Id::curveLevel, 0.5f);
    curve->refresh();
    GuiTest::writeSnapshot (GuiTest::render (*curve), "simple-curve");
}

TEST_F (SimpleCurveFixture, WithoutItsHostParameterTheCurveDrawsAndIgnoresTheMouse)
{
    // ID 99 has no parameter in the state, so the container has no host parameter to read or
    // write.
    Parameter orphan (99, "NotInTheState", makeNumericRange (-1.0f, 1.0f, ParameterKind::Number), 0.0f, 0);
    SimpleCurveContainer curve (&orphan, "orphan", nullptr, nullptr);
    curve.setBounds (0, 0, 200, 200);
    // Drawn once before attaching, then attached, dragged, double-clicked, refreshed and drawn
    // again.
    GuiTest::render (curve);
    curve.attach (processor.parameters);
    GuiTest::SyntheticMouse mouse (curve);
    mouse.press ({ 50.0f, 80.0f });
    mouse.drag ({ 150.0f, 180.0f });
    mouse.release ({ 150.0f, 180.0f });
    doubleClick (curve, { 100.0f, 100.0f });
    curve.refresh();
    // No expectations: the test passes when every step completes without throwing or failing an
    // assertion.
    GuiTest::render (curve);
}
