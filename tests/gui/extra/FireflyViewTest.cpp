/*
 * Tests the note-naming and frequency-description helpers, then the FireflyViewContainer. The
 * container reads four display slots (upper, lower, left and right) from one display descriptor.
 * Left and right become note labels, and upper and lower set the widths of four wings. It ends
 * with FireflyWing's colour and outline statics, and with a container built without a descriptor.
 */
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/extra/SampleTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/FireflyViewContainer.h"

#include <gtest/gtest.h>

#include <limits>

// The expected names follow one rule: the octave is floor(note / 12) - 1, and the name comes from
// the non-negative remainder. For example, -13 floors to -2 with remainder 11, giving B-3. The int
// limits check this at both extremes: the minimum has remainder 4 (E) in octave -178956972.
TEST (NoteNumberToName, NamesAndOctavesAboveAndBelowNoteZero)
{
    struct Case
    {
        int note;
        const char* name;
    };
    const Case cases[] = {
        { 60, "C4" },
        { 69, "A4" },
        { 0, "C-1" },
        { 11, "B-1" },
        { 12, "C0" },
        { 127, "G9" },
        { -1, "B-2" },
        { -12, "C-2" },
        { -13, "B-3" },
        { -1500, "C-126" },
        { std::numeric_limits<int>::min(), "E-178956972" },
        { std::numeric_limits<int>::max(), "G178956969" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (noteNumberToName (c.note), c.name) << c.note;
}

// describeFrequency gives three lines: the nearest note, the deviation in semitones, and the
// hertz. For example, 452 Hz is 12 * log2(452 / 440) ≈ 0.47 above A4. 4 Hz lands near note -12.38,
// so it reads C-2 with deviation -0.38. 0 Hz is expected to read as note -1500, C-126.
TEST (NoteNumberToName, FrequenciesAsNoteDeviationAndHertz)
{
    struct Case
    {
        float hertz;
        const char* note;
        float deviation;
        const char* hertzText;
    };
    const Case cases[] = {
        { 440.0f, "A4", 0.0f, "440.0Hz" },
        { 466.16f, "A#4", 0.0f, "466.2Hz" },
        { 0.0f, "C-126", 0.0f, "0.0Hz" },
        { 4.0f, "C-2", -0.38f, "4.0Hz" }, // below note 0
        { 8.0f, "C-1", -0.38f, "8.0Hz" },
        { 1.0f, "C-4", -0.38f, "1.0Hz" },
        { 452.0f, "A4", 0.47f, "452.0Hz" }, // a little above: a plus sign
        { 430.0f, "A4", -0.40f, "430.0Hz" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray lines;
        lines.addLines (describeFrequency (c.hertz));
        ASSERT_EQ (lines.size(), 3) << c.hertz;
        EXPECT_EQ (lines[0], c.note) << c.hertz;
        EXPECT_NEAR (lines[1].getFloatValue(), c.deviation, 0.011f) << c.hertz;
        // Non-zero deviations must carry an explicit sign, so a plus sign marks sharp values.
        if (lines[1].getFloatValue() != 0.0f)
        {
            EXPECT_EQ (lines[1].startsWith ("+"), lines[1].getFloatValue() > 0.0f) << lines[1];
        }
        // A tiny negative deviation must not print as a negative zero.
        EXPECT_FALSE (lines[1].startsWith ("-0.00")) << lines[1];
        EXPECT_EQ (lines[2], c.hertzText) << c.hertz;
    }
    // An infinite frequency gives no text at all, not three lines.
    EXPECT_EQ (describeFrequency (std::numeric_limits<float>::infinity()), "");
}

namespace
{
    using Id = SampleParameterList::Id;

    // The container is declared after the processor, so displayDescriptor() already exists when
    // the container is built. The constructor body then parents, sizes and binds it.
    struct FireflyFixture : ::testing::Test
    {
        FireflyFixture()
        {
            parent.setBounds (0, 0, 400, 300);
            parent.addAndMakeVisible (container);
            container.setBounds (0, 0, 400, 300);
            container.attach (processor.parameters);
        }

        // Writes slots 0 to 3 of the display buffer in the order the view reads them.
        void publish (float upper, float lower, float left, float right)
        {
            processor.kernel().publish (Id::display, 0, upper);
            processor.kernel().publish (Id::display, 1, lower);
            processor.kernel().publish (Id::display, 2, left);
            processor.kernel().publish (Id::display, 3, right);
        }

        ScopedEditorScale scale { 590.0f };
        SampleTestProcessor processor;
        juce::Component parent;
        FireflyViewContainer container { processor.displayDescriptor(), "FIREFLY" };
    };
}

// With a 400 by 300 view, each label is a quarter of the width and sits at the bottom. refresh
// rewrites a label only when its frequency changes, which the "kept" text detects. NaN reads like
// 0 Hz (C-126), and a second NaN must count as unchanged even though NaN never compares equal to
// itself.
TEST_F (FireflyFixture, LabelsNameThePublishedFrequencies)
{
    publish (0.0f, 0.0f, 440.0f, 4.0f);
    container.refresh();
    EXPECT_TRUE (container.leftLabel.getText().startsWith ("A4\n"));
    EXPECT_TRUE (container.rightLabel.getText().startsWith ("C-2\n"));
    EXPECT_EQ (container.leftLabel.getBounds(), juce::Rectangle<int> (0, 246, 100, 54));
    EXPECT_EQ (container.rightLabel.getBounds(), juce::Rectangle<int> (300, 246, 100, 54));

    // An unchanged frequency leaves its label alone.
    container.leftLabel.setText ("kept", juce::dontSendNotification);
    container.refresh();
    EXPECT_EQ (container.leftLabel.getText(), "kept");

    publish (0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    container.refresh();
    EXPECT_TRUE (container.leftLabel.getText().startsWith ("C-126"));
    EXPECT_EQ (container.rightLabel.getText(), "");
    container.leftLabel.setText ("kept", juce::dontSendNotification);
    container.refresh();
    EXPECT_EQ (container.leftLabel.getText(), "kept") << "NaN seen twice is no change";
}

TEST_F (FireflyFixture, WingsSpreadWithTheirValues)
{
    publish (0.5f, 0.0f, 440.0f, 880.0f);
    container.refresh();
    // Rendering lays out and paints the wings before their bounds are read.
    const auto image = GuiTest::render (container);
    GuiTest::writeSnapshot (image, "firefly-view");

    // Upper wings an eighth wide, touching the centre line; lower wings a quarter wide.
    EXPECT_EQ (container.wings[0]->getBounds(), juce::Rectangle<int> (150, 0, 50, 300));
    EXPECT_EQ (container.wings[1]->getBounds(), juce::Rectangle<int> (200, 0, 50, 300));
    // Worked widths: each wing spans a quarter of 400 times (1 - value). Upper 0.5 gives 50 and
    // lower 0 gives 100.
    EXPECT_EQ (container.wings[2]->getBounds(), juce::Rectangle<int> (100, 0, 100, 300));
    EXPECT_EQ (container.wings[3]->getBounds(), juce::Rectangle<int> (200, 0, 100, 300));
    EXPECT_FLOAT_EQ (container.wings[0]->value, 0.5f);

    // Out-of-range and non-numeric values keep the wings inside the view.
    publish (std::numeric_limits<float>::quiet_NaN(), 7.0f, 440.0f, 880.0f);
    container.refresh();
    GuiTest::render (container);
    // NaN is treated as 0, so the upper wing is 100 wide; the lower value 7 is clamped to 1, so
    // that wing is 0 wide.
    EXPECT_EQ (container.wings[0]->getWidth(), 100);
    EXPECT_EQ (container.wings[2]->getWidth(), 0);
}

TEST (FireflyWing, ColoursDarkenAsTheWingCloses)
{
    EXPECT_EQ (FireflyWing::colourFor (0, 0.0f, false), juce::Colour (0xff00b8f8));
    EXPECT_EQ (FireflyWing::colourFor (1, 0.0f, true), juce::Colour (0xff54bd61));
    EXPECT_EQ (FireflyWing::colourFor (2, 0.0f, true), juce::Colour (0xffffffff));
    EXPECT_EQ (FireflyWing::colourFor (3, 1.0f, false), juce::Colour (0xffaeaeae)); // 255 x 0.685
    EXPECT_EQ (FireflyWing::colourFor (0, 1.0f, false), juce::Colour (0xff007ea9));

    // Left wings are the right ones mirrored.
    const auto right = FireflyWing::outline (1, 200.0f, 100.0f).getBounds();
    const auto left = FireflyWing::outline (0, 200.0f, 100.0f).getBounds();
    // Mirroring about a 200-wide box: the left wing's x equals 200 minus the right wing's right
    // edge.
    EXPECT_NEAR (left.getX(), 200.0f - right.getRight(), 0.01f);
    EXPECT_NEAR (left.getWidth(), right.getWidth(), 0.01f);
}

// With no descriptor, refresh leaves the labels empty and the upper value at 0.
TEST (FireflyViewContainer, WithoutDisplayValuesNothingChanges)
{
    ScopedEditorScale scale (590.0f);
    SampleTestProcessor processor;
    FireflyViewContainer container (nullptr, "FIREFLY");
    container.setBounds (0, 0, 200, 100);
    container.attach (processor.parameters);
    container.refresh();
    EXPECT_EQ (container.leftLabel.getText(), "");
    EXPECT_EQ (container.upperValue, 0.0f);
}
