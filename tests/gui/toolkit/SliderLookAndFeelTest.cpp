/*
 * Draws a bare juce::Slider through SliderLookAndFeel at a fixed UI scale and reads the result
 * from pixels and cached paths: where the rotary ring and its gap fall, how linear bars fill, when
 * modulation is built, which text takes precedence, and the points of the named waveform and other
 * shapes. The fixture sets rotary angles, range and size in the order a container would, so values
 * map straight to proportions of the ring. Pixel checks sample small squares around points worked
 * out from the 100x100 knob, whose ring has a radius of 45 around (50, 50).
 */
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/SliderLookAndFeel.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour accent { CommonLookAndFeel::defaultAccent };
    constexpr float pi = juce::MathConstants<float>::pi;

    // Accent pixels are told apart by colour alone: strong blue and little red.
    bool isAccent (juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 90; }
    // Within 6 of the background colour, which allows for anti-aliasing.
    bool isBackground (juce::Colour c) { return GuiTest::near (c, GuiTest::background, 6); }

    // A slider drawn by the look at a chosen size and value, as a container holds it.
    struct SliderFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        SliderLookAndFeel look;
        juce::Slider slider;

        // No text box, so the slider's whole area belongs to the drawing; the range 0 to 1 makes
        // the value equal to its proportion along the track.
        void setUp (juce::Slider::SliderStyle style, int width, int height, double value)
        {
            slider.setSliderStyle (style);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            // The angles run from 1.1 pi to 2.9 pi, a span of 1.8 pi, which leaves 0.2 pi of the
            // turn free for the gap.
            slider.setRotaryParameters (1.1f * pi, 2.9f * pi, true);
            slider.setRange (0.0, 1.0);
            slider.setLookAndFeel (&look);
            slider.setSize (width, height);
            slider.setValue (value, juce::dontSendNotification);
        }

        // Detaches the look explicitly, so the slider holds no pointer to it while the fixture's
        // members are destroyed.
        ~SliderFixture() override { slider.setLookAndFeel (nullptr); }

        // Accent pixels in a small square around a point.
        int accentAround (const juce::Image& image, int x, int y, int radius = 2)
        {
            // A square of side 2 x radius + 1 centred on the point: 5x5 for the default radius of
            // 2.
            return GuiTest::countPixels (image, { x - radius, y - radius, 2 * radius + 1, 2 * radius + 1 }, isAccent);
        }
    };
}

TEST_F (SliderFixture, KnobAtHalfPointsItsGapUpAndItsRingDown)
{
    setUp (juce::Slider::RotaryHorizontalVerticalDrag, 100, 100, 0.5);
    const auto image = GuiTest::render (slider);
    GuiTest::writeSnapshot (image, "slider-knob-half");

    // Ring radius: 50 - 2 x the scaled margin (2.5) = 45 around (50, 50).
    EXPECT_EQ (accentAround (image, 50, 5), 0) << "the gap faces twelve o'clock";
    // Six, nine and three o'clock on the ring must all hold accent pixels.
    EXPECT_GT (accentAround (image, 50, 95), 0) << "the ring passes six o'clock";
    EXPECT_GT (accentAround (image, 5, 50), 0);
    EXPECT_GT (accentAround (image, 95, 50), 0);
    // The small circle sits inside the ring in the middle of the gap.
    EXPECT_GT (accentAround (image, 50, 17, 4), 0);
}

TEST_F (SliderFixture, KnobRebuildsItsPathsForANewValue)
{
    setUp (juce::Slider::RotaryHorizontalVerticalDrag, 100, 100, 0.2);
    const auto low = GuiTest::render (slider);
    slider.setValue (0.8, juce::dontSendNotification);
    const auto high = GuiTest::render (slider);
    GuiTest::writeSnapshot (low, "slider-knob-low");
    GuiTest::writeSnapshot (high, "slider-knob-high");

    EXPECT_TRUE (GuiTest::differ (low, high));
    // Rendering stores the value the paths were built for, and the look rebuilds them once that
    // value changes.
    EXPECT_FLOAT_EQ (look.cachedValue, 0.8f);
    // The gap points at the value: left of twelve o'clock for 0.2, right of it for 0.8.
    const float radius = 45.0f;
    // Maps a proportion to its rotary angle 1.1 pi + p x 1.8 pi, measured clockwise from twelve
    // o'clock: 0.2 gives 1.46 pi, about (5, 56), on the left and a little below the centre.
    const auto onRing = [&] (float proportion) {
        const float angle = 1.1f * pi + proportion * 1.8f * pi;
        return juce::Point<float> (50.0f + radius * std::sin (angle), 50.0f - radius * std::cos (angle)).roundToInt();
    };
    // At 0.2 the gap sits at the 0.2 point; at 0.8 that same point is covered by the ring and the
    // gap has moved to the 0.8 point.
    EXPECT_EQ (accentAround (low, onRing (0.2f).x, onRing (0.2f).y, 1), 0);
    EXPECT_GT (accentAround (high, onRing (0.2f).x, onRing (0.2f).y, 1), 0);
    EXPECT_EQ (accentAround (high, onRing (0.8f).x, onRing (0.8f).y, 1), 0);
}

TEST_F (SliderFixture, VerticalBarFillsBelowTheValueOnly)
{
    // A quarter value in a 200-high bar fills roughly the bottom 50 pixels.
    setUp (juce::Slider::LinearVertical, 40, 200, 0.25);
    const auto image = GuiTest::render (slider);
    GuiTest::writeSnapshot (image, "slider-vertical-quarter");

    // The messages print the pixel's colour so a failure shows what was drawn.
    EXPECT_TRUE (isAccent (GuiTest::pixel (image, 20, 185))) << GuiTest::hex (GuiTest::pixel (image, 20, 185));
    EXPECT_TRUE (isBackground (GuiTest::pixel (image, 20, 40))) << GuiTest::hex (GuiTest::pixel (image, 20, 40));
    EXPECT_TRUE (isBackground (GuiTest::pixel (image, 20, 100)));
}

TEST_F (SliderFixture, HorizontalBarFromTheCentreRunsLeftForLowValues)
{
    // fromCentre is set before setUp so the first render already draws from the middle.
    look.fromCentre = true;
    setUp (juce::Slider::LinearHorizontal, 200, 40, 0.25);
    const auto image = GuiTest::render (slider);
    GuiTest::writeSnapshot (image, "slider-from-centre-quarter");

    // From the centre (x = 100), a quarter value fills leftward to about x = 50, so x = 80 is
    // filled, while 150 (right of the centre) and 30 (past the value) are not.
    EXPECT_TRUE (isAccent (GuiTest::pixel (image, 80, 30)));
    EXPECT_TRUE (isBackground (GuiTest::pixel (image, 150, 30)));
    EXPECT_TRUE (isBackground (GuiTest::pixel (image, 30, 30)));
}

TEST_F (SliderFixture, ModulationIsBuiltOnlyWhenActiveAndNotDimmed)
{
    setUp (juce::Slider::RotaryHorizontalVerticalDrag, 100, 100, 0.5);
    // A modulation path is built only when it is active and the look is not dimmed.
    look.modulationActive = true;
    look.modulationValue = 0.2f;
    GuiTest::writeSnapshot (GuiTest::render (slider), "slider-knob-modulated");
    EXPECT_FALSE (look.modulationPath.isEmpty());

    look.dimmed = true;
    // clearPaths() drops the path from the previous render, which would otherwise still be there.
    look.clearPaths();
    GuiTest::writeSnapshot (GuiTest::render (slider), "slider-knob-dimmed");
    EXPECT_TRUE (look.modulationPath.isEmpty());
}

TEST_F (SliderFixture, ValueTextPrecedence)
{
    setUp (juce::Slider::LinearVertical, 40, 200, 0.0);
    slider.setRange (-2.0, 5.0);
    ParameterRange range;
    range.minimum = -2.0f;
    range.maximum = 5.0f;
    range.kind = ParameterKind::Number;
    // A numeric parameter over -2 to 5, whose text is used when there is no list.
    const Parameter parameter (0, "Amount", range, 0.0f, 1);

    struct Case
    {
        const char* name;
        const char* fixedText;
        std::vector<std::string> valueTexts;
        bool withParameter;
        double value;
        std::string expected;
    };
    // Precedence is fixed text, then the list entry at the truncated value, then the parameter's
    // text; the list is used even without a parameter, as 1.9 -> "ON" shows, and a value outside
    // the list gives empty text.
    const Case cases[] = {
        { "fixed text wins over both", "FIX", { "OFF", "ON" }, true, 1.0, "FIX" },
        { "list entry of the whole value", "", { "OFF", "ON" }, true, 1.0, "ON" },
        { "list entry truncates", "", { "OFF", "ON" }, false, 1.9, "ON" },
        { "value past the list shows nothing", "", { "OFF", "ON" }, true, 2.0, "" },
        { "negative value shows nothing", "", { "OFF", "ON" }, true, -1.0, "" },
        { "parameter text without a list", "", {}, true, 3.0, parameter.getText (3.0f) },
        { "nothing to show", "", {}, false, 3.0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        look.fixedText = c.fixedText;
        look.valueTexts = c.valueTexts;
        // Points at a local that lives only as long as this test.
        look.parameter = c.withParameter ? &parameter : nullptr;
        slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (look.getValueText (slider), c.expected);
    }
}

TEST_F (SliderFixture, WaveformKnobWithDutyDrawsANarrowSquareAtTheTop)
{
    look.usesNamedShape = true;
    look.shapeName = "waveform|sin|sqr|duty";
    setUp (juce::Slider::RotaryHorizontalVerticalDrag, 100, 100, 1.0);
    GuiTest::writeSnapshot (GuiTest::render (slider), "slider-waveform-duty");

    // 41 points from x = 34 to 66; high (y = 50 - 16) up to 15 per cent, low after it.
    const auto elements = elementsOf (look.shapePath);
    // Point i sits at p = i / 40, so x = 34 + 32 x i / 40; index 4 is p = 0.1 and index 7 is p =
    // 0.175.
    ASSERT_EQ (elements.size(), 41u);
    EXPECT_NEAR (elements[4].point.y, 34.0f, 1.0e-3f);   // p = 0.1
    EXPECT_NEAR (elements[7].point.y, 66.0f, 1.0e-3f);   // p = 0.175
    EXPECT_NEAR (elements[30].point.y, 66.0f, 1.0e-3f);
    EXPECT_NEAR (elements[40].point.y, 50.0f, 1.0e-3f);
    EXPECT_NEAR (elements[0].point.x, 34.0f, 1.0e-3f);
    EXPECT_NEAR (elements[40].point.x, 66.0f, 1.0e-3f);
}

TEST_F (SliderFixture, WaveformKnobCrossfadesSineTriangleSawAndSquare)
{
    look.usesNamedShape = true;
    look.shapeName = "waveform";
    // z = v x 3: 0 sine, 1/3 triangle, 2/3 saw, 1 square. Sample the point at p = 0.25.
    struct Case { double value; float expectedY; };
    const Case cases[] = {
        { 0.0, 50.0f - 16.0f },        // sine at a quarter turn: the top
        { 1.0 / 3.0, 50.0f - 16.0f },  // triangle r = 0.5: 4 x 0.5 - 1 = 1, the top
        { 2.0 / 3.0, 50.0f - 8.0f },   // saw r = 0.75: 2 x 0.75 - 1 = 0.5
        { 1.0, 50.0f - 16.0f },        // square before the pivot: high
    };
    setUp (juce::Slider::RotaryHorizontalVerticalDrag, 100, 100, 0.0);
    for (const auto& c : cases)
    {
        slider.setValue (c.value, juce::dontSendNotification);
        GuiTest::render (slider);
        const auto elements = elementsOf (look.shapePath);
        ASSERT_EQ (elements.size(), 41u);
        // Index 10 is p = 0.25.
        EXPECT_NEAR (elements[10].point.y, c.expectedY, 1.0e-2f) << c.value;
    }
}

TEST_F (SliderFixture, WaveformNamingNoKnownShapeDrawsNothing)
{
    look.usesNamedShape = true;
    // Only "duty" follows the prefix, which names no waveform, so there is nothing to draw.
    look.shapeName = "waveform|duty";
    setUp (juce::Slider::RotaryHorizontalVerticalDrag, 100, 100, 0.7);
    GuiTest::render (slider);
    EXPECT_TRUE (look.shapePath.isEmpty());
}

TEST_F (SliderFixture, NamedShapesForFiltersDriveAndShape)
{
    look.usesNamedShape = true;
    for (const char* name : { "doublefilter", "shape", "warmth" })
    {
        look.shapeName = name;
        // Clears the paths from the previous shape so each name is built afresh by the render
        // below.
        look.clearPaths();
        setUp (juce::Slider::RotaryHorizontalVerticalDrag, 100, 100, 0.5);
        const auto image = GuiTest::render (slider);
        GuiTest::writeSnapshot (image, juce::String ("slider-shape-") + name);
        EXPECT_FALSE (look.shapePath.isEmpty()) << name;
        // White strokes inside the ring.
        EXPECT_GT (GuiTest::countPixels (image, { 25, 25, 50, 50 }, [] (juce::Colour c) { return c.getBrightness() > 0.8f && c.getSaturation() < 0.2f; }), 10) << name;
    }
}
