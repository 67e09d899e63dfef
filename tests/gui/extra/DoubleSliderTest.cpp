/*
 * These tests cover DoubleSliderThumbs' press and drag rules, the note-scale frequency axis, and
 * DoubleSliderContainer on the bandLow and bandHigh parameters. The thumbs work in normalised
 * positions: a press picks the first, the second or both thumbs, and dragTo moves them by the
 * mouse's offset. The container maps those positions to frequencies on the note-scale axis and
 * writes them as one undoable gesture. It repaints when host changes mark the view dirty, and it
 * reads its segment colours from ARGB bits stored in floats.
 */
#include "tests/gui/extra/PadAndFilterTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/DoubleSliderContainer.h"
#include "gui/toolkit/NoteScaleAxis.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace
{
    using Id = PadAndFilterParameterList::Id;

    struct DoubleSliderFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        PadAndFilterProcessor processor;

        // Unlike the filter fixture, make() does not refresh, so each test refreshes when it needs
        // to.
        std::unique_ptr<DoubleSliderContainer> make (std::vector<float> colours = {})
        {
            auto slider = std::make_unique<DoubleSliderContainer> (processor.descriptor (Id::bandLow), processor.descriptor (Id::bandHigh),
                                                                   "band", std::move (colours));
            slider->attach (processor.parameters);
            slider->setBounds (0, 0, 400, 160);
            return slider;
        }

        // The view's bounds are relative to the container, so the point is in the container
        // coordinates the synthetic mouse uses.
        static juce::Point<float> at (const DoubleSliderContainer& slider, float fraction)
        {
            const auto view = slider.view.getBounds().toFloat();
            return { view.getX() + fraction * view.getWidth(), view.getCentreY() };
        }
    };

    // The ARGB word's bits are copied into a float unchanged, so a colour can travel in the
    // container's float list.
    float colourBits (juce::uint32 argb) { return std::bit_cast<float> (argb); }
}

TEST (DoubleSliderThumbs, PressesAndDrags)
{
    struct Case
    {
        const char* what;
        float first, second, press;
        DoubleSliderThumbs::Active active;
        float dragTo, firstAfter, secondAfter;
    };
    // Worked cases: a press between the thumbs moves both by the drag offset, so 0.2 and 0.8
    // dragged by +0.1 become 0.3 and 0.9. Dragged by +0.4, the second thumb stops at 1.0 while the
    // first reaches 0.6. A press within 0.05 of a thumb takes that thumb. Crossed thumbs at 0.8
    // and 0.2 are both 0.3 from 0.5, so the tie takes the second.
    const Case cases[] = {
        { "between both: both move", 0.2f, 0.8f, 0.5f, DoubleSliderThumbs::both, 0.6f, 0.3f, 0.9f },
        { "and back the other way", 0.2f, 0.8f, 0.5f, DoubleSliderThumbs::both, 0.4f, 0.1f, 0.7f },
        { "the band narrows at the top end", 0.2f, 0.8f, 0.5f, DoubleSliderThumbs::both, 0.9f, 0.6f, 1.0f },
        { "within 0.05 of the first", 0.2f, 0.8f, 0.24f, DoubleSliderThumbs::first, 0.3f, 0.3f, 0.8f },
        { "within 0.05 of the second", 0.2f, 0.8f, 0.76f, DoubleSliderThumbs::second, 0.7f, 0.2f, 0.7f },
        { "outside: the nearer", 0.2f, 0.8f, 0.1f, DoubleSliderThumbs::first, 0.05f, 0.05f, 0.8f },
        { "a tie picks the second", 0.3f, 0.3f, 0.5f, DoubleSliderThumbs::second, 0.5f, 0.3f, 0.5f },
        { "crossed thumbs never move both", 0.8f, 0.2f, 0.5f, DoubleSliderThumbs::second, 0.5f, 0.8f, 0.5f },
        { "one thumb follows unclamped", 0.2f, 0.8f, 0.85f, DoubleSliderThumbs::second, 1.2f, 0.2f, 1.2f },
    };
    for (const auto& c : cases)
    {
        DoubleSliderThumbs thumbs;
        thumbs.positions = { c.first, c.second };
        thumbs.press (c.press);
        EXPECT_EQ (thumbs.active, c.active) << c.what;
        thumbs.dragTo (c.dragTo);
        EXPECT_NEAR (thumbs.positions[0], c.firstAfter, 1e-6f) << c.what;
        EXPECT_NEAR (thumbs.positions[1], c.secondAfter, 1e-6f) << c.what;
    }
}

TEST (NoteScaleAxis, PositionsAndFrequencies)
{
    const XYAxis audible { 20.0f, 20000.0f, "Band" };
    // The geometric mean of 20 Hz and 20000 Hz is sqrt(400000), about 632.46 Hz.
    EXPECT_NEAR (frequencyFromNormalisedPosition (0.5f, audible), 632.46f, 0.1f) << "the geometric mean";
    EXPECT_NEAR (frequencyToNormalisedPosition (632.46f, audible), 0.5f, 1e-4f);
    EXPECT_NEAR (frequencyFromNormalisedPosition (1.0f, audible), 20000.0f, 0.5f);
    // log10(40000 / 20) / log10(1000) = 3.301 / 3 gives 1.1003, because positions outside the axis
    // are not clamped.
    EXPECT_NEAR (frequencyToNormalisedPosition (40000.0f, audible), 1.1003f, 1e-3f) << "not clamped";

    const XYAxis fromZero { 0.0f, 1000.0f, "Band" };
    EXPECT_EQ (frequencyFromNormalisedPosition (0.0f, fromZero), 0.0f) << "a bound at 0 Hz is note -1500";
    const XYAxis flat { 440.0f, 440.0f, "Band" };
    // An axis whose two bounds are equal maps to 0 instead of dividing by a zero span.
    EXPECT_EQ (frequencyToNormalisedPosition (440.0f, flat), 0.0f);
}

TEST_F (DoubleSliderFixture, APressInTheMiddleWritesTheGeometricMeanAndShowsItRounded)
{
    // Both thumbs at 20 Hz tie on the press, so the second one moves to the middle.
    processor.setPlain (Id::bandLow, 20.0f);
    processor.setPlain (Id::bandHigh, 20.0f);
    auto slider = make();
    GuiTest::SyntheticMouse mouse (*slider);
    mouse.press (at (*slider, 0.5f));
    mouse.release (at (*slider, 0.5f));
    EXPECT_NEAR (processor.plainValue (Id::bandHigh), 632.46f, 2.0f) << "a tie moves the second thumb";
    EXPECT_FLOAT_EQ (processor.plainValue (Id::bandLow), 20.0f);
    slider->refresh();
    GuiTest::render (*slider);
    // The label shows the written frequency rounded to whole hertz.
    EXPECT_EQ (slider->view.secondValueLabel.getText(),
               juce::String ((int) std::round (processor.plainValue (Id::bandHigh))) + " Hz");
    EXPECT_EQ (slider->view.firstValueLabel.getText(), "20 Hz");
}

TEST_F (DoubleSliderFixture, DraggingTheBandIsOneUndoStepAndHostChangesMoveTheThumbs)
{
    auto slider = make();
    // The undo history is cleared after copyState, so the drag is the only step left to undo.
    processor.parameters.copyState();
    processor.undo().clearUndoHistory();
    const float first = slider->view.positions[0], second = slider->view.positions[1];
    GuiTest::SyntheticMouse mouse (*slider);
    const float middle = (first + second) / 2.0f;
    mouse.press (at (*slider, middle));
    mouse.drag (at (*slider, middle + 0.1f));
    mouse.release (at (*slider, middle + 0.1f));
    EXPECT_NEAR (slider->view.positions[0], first + 0.1f, 5e-3f);
    EXPECT_NEAR (slider->view.positions[1], second + 0.1f, 5e-3f);

    processor.parameters.copyState();
    processor.undo().undo();
    // The defaults are 200 Hz and 5000 Hz, and one undo brings both back.
    EXPECT_NEAR (processor.plainValue (Id::bandLow), 200.0f, 0.01f);
    EXPECT_NEAR (processor.plainValue (Id::bandHigh), 5000.0f, 0.1f);
    EXPECT_FALSE (processor.undo().canUndo());

    // A host write moves the thumb at once and marks the view dirty, and only the next refresh
    // clears the mark.
    processor.setPlain (Id::bandLow, 20.0f);
    EXPECT_FLOAT_EQ (slider->view.positions[0], 0.0f);
    EXPECT_TRUE (slider->view.dirty);
    slider->refresh();
    EXPECT_FALSE (slider->view.dirty);
}

TEST_F (DoubleSliderFixture, SegmentColoursComeFromTheNumbersBitsAndMissingOnesKeepTheirDefaults)
{
    const auto middleOf = [] (DoubleSliderContainer& slider, float from, float to) {
        const auto image = GuiTest::render (slider);
        const auto view = slider.view.getBounds();
        // The pixel is sampled at the middle of the segment, 3 px above the view's bottom.
        return GuiTest::pixel (image, view.getX() + (int) ((from + to) / 2.0f * (float) view.getWidth()), view.getBottom() - 3); // below the readouts
    };

    auto custom = make ({ colourBits (0xff112233), colourBits (0xff445566), colourBits (0xff778899), colourBits (0xffffffff) });
    const float a = custom->view.positions[0], b = custom->view.positions[1];
    EXPECT_TRUE (GuiTest::near (middleOf (*custom, 0.0f, a), juce::Colour (0xff112233), 2));
    EXPECT_TRUE (GuiTest::near (middleOf (*custom, a, b), juce::Colour (0xff445566), 2));
    EXPECT_TRUE (GuiTest::near (middleOf (*custom, b, 1.0f), juce::Colour (0xff778899), 2));
    GuiTest::writeSnapshot (GuiTest::render (*custom), "double-slider");

    // With one colour, the other two segments keep their default colours. The a and b of the first
    // slider still apply, because both sliders read the same values.
    auto one = make ({ colourBits (0xff112233) });
    EXPECT_TRUE (GuiTest::near (middleOf (*one, 0.0f, a), juce::Colour (0xff112233), 2));
    EXPECT_TRUE (GuiTest::near (middleOf (*one, a, b), juce::Colour (0xff00b8f8), 2));
    EXPECT_TRUE (GuiTest::near (middleOf (*one, b, 1.0f), juce::Colour (0xffff6759), 2));

    DoubleSliderContainer unattached (processor.descriptor (Id::bandLow), processor.descriptor (Id::bandHigh), "band", {});
    unattached.setBounds (0, 0, 300, 60);
    GuiTest::render (unattached); // paint before attach
    // Before attach, no value has been read, so the readout is empty.
    EXPECT_EQ (unattached.view.firstValueLabel.getText(), "");
}

TEST_F (DoubleSliderFixture, RightClickAsksForTheFirstThenTheSecondAndMovesNothing)
{
    auto slider = make();
    RecordingContainerDelegate delegate;
    slider->delegate = &delegate;
    GuiTest::SyntheticMouse (*slider).rightClick (at (*slider, 0.5f));
    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 2u);
    EXPECT_EQ (delegate.calls[0][0].name, "BAND LOW");
    EXPECT_EQ (delegate.calls[0][1].name, "BAND HIGH");
    // The values are still the defaults of 200 Hz and 5000 Hz, so the right-click moved neither
    // thumb.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::bandLow), 200.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::bandHigh), 5000.0f);
}
