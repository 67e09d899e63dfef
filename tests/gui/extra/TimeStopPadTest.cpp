/*
 * Tests the time stop XY pad: its static helpers for the readout, the curve exponent, the curve
 * box and the icon, and a container over PadX, PadY and PadHold of a PadAndFilterProcessor. The
 * fixture sets hold to 0, attaches the pad, sizes it 300 by 220, copies the state and clears the
 * undo history, so each test starts with no undo steps. at() turns fractions of the view into
 * container points for SyntheticMouse. WriteRecorder checks the order of parameter writes, and
 * undo checks that a whole gesture is one step.
 */
#include "tests/gui/extra/PadAndFilterTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/TimeStopXYControlContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Id = PadAndFilterParameterList::Id;

    struct TimeStopFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        PadAndFilterProcessor processor;
        TimeStopXYControlContainer pad { processor.descriptor (Id::padX), processor.descriptor (Id::padY),
                                         processor.descriptor (Id::padHold), "time stop" };

        TimeStopFixture()
        {
            processor.setPlain (Id::padHold, 0.0f);
            pad.attach (processor.parameters);
            pad.setBounds (0, 0, 300, 220);
            // The state is copied after setup and the history cleared, so the setup writes are
            // never an undo step the tests would count.
            processor.parameters.copyState();
            processor.undo().clearUndoHistory();
        }

        // Fractions run from the view's top-left: (0, 0) is that corner and (1, 1) is the opposite
        // one.
        juce::Point<float> at (float fx, float fy)
        {
            const auto view = pad.view.getBounds().toFloat();
            return view.getTopLeft() + juce::Point<float> (fx * view.getWidth(), fy * view.getHeight());
        }
    };
}

TEST (TimeStopXYControlView, ReadoutAndCurveExponent)
{
    struct Readout
    {
        float y;
        const char* text;
    };
    // The readout runs linearly from 50 ms at y 0 to 2000 ms at y 1, so 0.5 gives 50 + 1950 * 0.5
    // = 1025. The value 0.0999 gives 244.8, which shows as 244, so the fraction is dropped rather
    // than rounded.
    for (const auto& c : { Readout { 0.0f, "50ms" }, Readout { 0.5f, "1025ms" }, Readout { 1.0f, "2000ms" },
                           Readout { 0.0999f, "244ms" } })
        EXPECT_EQ (TimeStopXYControlView::timeText (c.y), c.text) << c.y;

    struct Exponent
    {
        float x, e;
    };
    // The exponent falls linearly from 5 at the left edge through 3 at 0.25 to 1 at the centre. To
    // the right it drops below 1: 1 / 1.6 at 0.75 and 1 / 2.2 at 1.
    for (const auto& c : { Exponent { 0.0f, 5.0f }, Exponent { 0.25f, 3.0f }, Exponent { 0.5f, 1.0f },
                           Exponent { 0.75f, 1.0f / 1.6f }, Exponent { 1.0f, 1.0f / 2.2f } })
        EXPECT_NEAR (TimeStopXYControlView::curveExponent (c.x), c.e, 1e-6f) << c.x;

    // The curve runs from the box's top-left to its bottom-right corner; straight at x = 0.5.
    const auto elements = elementsOf (TimeStopXYControlView::curveBoxPath (200.0f, 40.0f, 20.0f, 3.0f, 1.0f));
    // Five elements outline the box and 41 points trace the curve. With these arguments the box
    // spans x 3 to 43 and y 177 to 197, ending 3 above a height of 200. Exponent 1 makes element
    // 25, the 21st curve point, the exact midpoint.
    ASSERT_EQ (elements.size(), 5u + 41u);
    EXPECT_EQ (elements[5].point, juce::Point<float> (3.0f, 177.0f));
    EXPECT_EQ (elements[25].point, juce::Point<float> (23.0f, 187.0f));
    EXPECT_EQ (elements.back().point, juce::Point<float> (43.0f, 197.0f));
}

TEST_F (TimeStopFixture, APressWritesXYThenHoldAndTheReleaseOnlyHold)
{
    GuiTest::SyntheticMouse mouse (pad);
    {
        WriteRecorder writes (processor.parameters, { "PadX", "PadY", "PadHold" });
        mouse.press (at (0.25f, 0.5f));
        // The order of the press's writes is fixed: X, then Y, then hold.
        EXPECT_EQ (writes.order(), (std::vector<std::string> { "PadX", "PadY", "PadHold" }));
    }
    EXPECT_NEAR (processor.plainValue (Id::padX), 25.0f, 0.5f);
    // y = 0.5 maps to PadY 1 on its 0..2 range, and 0.25 from the top later gives 1.5, so Y grows
    // upwards.
    EXPECT_NEAR (processor.plainValue (Id::padY), 1.0f, 0.02f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padHold), 1.0f);
    processor.parameters.copyState(); // as the state's timer would while the pad is held

    mouse.drag (at (0.75f, 0.25f));
    WriteRecorder writes (processor.parameters, { "PadX", "PadY", "PadHold" });
    // The release writes only hold, back to 0; X and Y stay at the end of the drag.
    mouse.release (at (0.75f, 0.25f));
    EXPECT_EQ (writes.order(), (std::vector<std::string> { "PadHold" }));
    EXPECT_NEAR (processor.plainValue (Id::padX), 75.0f, 0.5f) << "X and Y keep the last mouse position";
    EXPECT_NEAR (processor.plainValue (Id::padY), 1.5f, 0.02f);
    // The view's own x and y return to 0 after the release, while the parameters keep their
    // values.
    EXPECT_FLOAT_EQ (pad.view.x, 0.0f);
    EXPECT_FLOAT_EQ (pad.view.y, 0.0f);

    processor.parameters.copyState();
    processor.undo().undo();
    // One undo restores what was there before the press: X 30, Y 1.5 and hold 0.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padX), 30.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padY), 1.5f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::padHold), 0.0f);
    EXPECT_FALSE (processor.undo().canUndo()) << "press, drag and release are one step";
}

TEST_F (TimeStopFixture, HeldPadShowsTheReadoutAndOnlyAFullHoldTheCurve)
{
    GuiTest::render (pad);
    const auto& v = pad.view;
    // Inside the curve box in the bottom-left corner, clear of its outline.
    const auto box = juce::Rectangle<float> (v.inset, (float) v.getHeight() - v.inset - v.captionHeight, v.curveBoxWidth, v.captionHeight)
                         .reduced (3.0f)
                         .toNearestInt();
    const auto whiteIn = [] (const juce::Image& image, juce::Rectangle<int> area) {
        return GuiTest::countPixels (image, area, [] (juce::Colour c) { return GuiTest::near (c, juce::Colours::white, 40); });
    };
    struct Case
    {
        float hold;
        const char* text;
        bool curve;
    };
    // At hold 0 there is no text and no curve. Half hold shows the readout but not the curve, and
    // only 1.0 draws it, counted as more than 20 near-white pixels in the box.
    for (const auto& c : { Case { 0.0f, "", false }, Case { 0.5f, "1025ms", false }, Case { 1.0f, "1025ms", true } })
    {
        processor.setPlain (Id::padHold, c.hold);
        // With y = 0.5, any readout that is shown reads 1025ms.
        pad.view.y = 0.5f;
        const auto image = GuiTest::render (pad);
        EXPECT_EQ (pad.view.timeLabel.getText(), c.text) << c.hold;
        const int white = whiteIn (image, box.translated (pad.view.getX(), pad.view.getY()));
        EXPECT_EQ (white > 20, c.curve) << "hold " << c.hold << ": " << white << " white pixels in the box";
        if (c.hold == 1.0f)
            GuiTest::writeSnapshot (image, "time-stop-pad-held");
    }
}

TEST_F (TimeStopFixture, TheRightButtonChangesNothing)
{
    WriteRecorder writes (processor.parameters, { "PadX", "PadY", "PadHold" });
    GuiTest::SyntheticMouse (pad).rightClick (at (0.5f, 0.5f));
    EXPECT_TRUE (writes.writes.empty());
}

TEST_F (TimeStopFixture, TheIconFillsTheHeightCentredAndIsRebuiltAfterAResize)
{
    const auto square = TimeStopXYControlView::createIconPath (100.0f, 100.0f).getBounds();
    const auto icon = TimeStopXYControlView::createIconPath (300.0f, 100.0f).getBounds();
    // In a view 300 wide, the same design box 100 high is centred, so it moves (300 - 100) / 2 =
    // 100 to the right and keeps its width.
    EXPECT_NEAR (icon.getX() - square.getX(), 100.0f, 1e-3f) << "its design box is centred in a wide view";
    EXPECT_NEAR (icon.getWidth(), square.getWidth(), 1e-3f);
    EXPECT_GT (icon.getY(), 0.0f);
    EXPECT_LT (icon.getBottom(), 100.0f);
    // The icon fills more than 85 of the height of 100 without touching either edge.
    EXPECT_GT (icon.getHeight(), 85.0f);

    GuiTest::render (pad);
    const auto before = pad.view.iconPath.getBounds();
    pad.setBounds (0, 0, 200, 400);
    // A resize clears the cached icon. The next paint rebuilds it for the new size, and it must
    // equal createIconPath at those dimensions.
    EXPECT_TRUE (pad.view.iconPath.isEmpty());
    const auto image = GuiTest::render (pad);
    const auto after = pad.view.iconPath.getBounds();
    EXPECT_GT (after.getHeight(), before.getHeight());
    const auto expected = TimeStopXYControlView::createIconPath ((float) pad.view.getWidth(), (float) pad.view.getHeight()).getBounds();
    EXPECT_EQ (after, expected);
    GuiTest::writeSnapshot (image, "time-stop-pad");
}

TEST_F (TimeStopFixture, WithoutAHoldParameterItPaintsAndPressesAsNotHeld)
{
    Parameter orphan (99, "NotInTheState", makeNumericRange (0.0f, 1.0f, ParameterKind::Number), 0.0f, 0);
    // A null hold descriptor, and a hold parameter absent from the state, both leave
    // holdHostParameter null after attach.
    for (auto* holdDescriptor : { (Parameter*) nullptr, &orphan })
    {
        TimeStopXYControlContainer lone (processor.descriptor (Id::padX), processor.descriptor (Id::padY), holdDescriptor, "lone");
        lone.setBounds (0, 0, 200, 150);
        // Painting must also work before any host parameter is bound.
        GuiTest::render (lone); // before attach
        lone.attach (processor.parameters);
        EXPECT_EQ (lone.view.holdHostParameter, nullptr);
        GuiTest::SyntheticMouse mouse (lone);
        mouse.press (lone.view.getBounds().toFloat().getCentre());
        GuiTest::render (lone);
        mouse.release (lone.view.getBounds().toFloat().getCentre());
        // The press still writes X: the centre gives 50.
        EXPECT_NEAR (processor.plainValue (Id::padX), 50.0f, 1.0f);
    }
}
