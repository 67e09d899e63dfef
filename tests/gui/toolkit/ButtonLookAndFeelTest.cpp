/*
 * Tests ButtonLookAndFeel's choices for toggle buttons (the text shown, the box drawn, and the
 * colours and icons rendered) and for text-button backgrounds. It also tests the stroke and fill
 * paths ButtonIcon::create builds for named icons. Rendering tests check sampled pixels and pixel
 * counts in small regions against the accent, the test background or black, and write snapshots.
 */
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/ButtonIcons.h"
#include "gui/toolkit/ButtonLookAndFeel.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour accent { CommonLookAndFeel::defaultAccent };

    // Colour tolerances are per channel through GuiTest::near. Accent gets 40 to allow for
    // antialiasing, and background gets 6.
    bool isAccent (juce::Colour c) { return GuiTest::near (c, accent, 40); }
    bool isBackground (juce::Colour c) { return GuiTest::near (c, GuiTest::background, 6); }
    bool isBlack (juce::Colour c) { return c.getRed() < 40 && c.getGreen() < 40 && c.getBlue() < 40; }

    // Each test gets a fresh look and toggle at the editor scale set by ScopedEditorScale.
    struct ToggleFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        ButtonLookAndFeel look;
        juce::ToggleButton button;

        void setUp (const juce::String& text, int width, int height, bool on)
        {
            button.setButtonText (text);
            button.setLookAndFeel (&look);
            button.setSize (width, height);
            button.setToggleState (on, juce::dontSendNotification);
        }

        // Detaches the look-and-feel from the button before the members are destroyed.
        ~ToggleFixture() override { button.setLookAndFeel (nullptr); }
    };
}

TEST_F (ToggleFixture, TextOfAToggle)
{
    struct Case { const char* text; bool on; int maxLength; const char* expected; };
    // Empty text shows ON or OFF by state. A positive maxTextLength cuts the text (SINE to SIN,
    // OFF to OF), while −1 and 0 leave it whole.
    const Case cases[] = {
        { "", true, -1, "ON" },
        { "", false, -1, "OFF" },
        { "SINE", true, -1, "SINE" },
        { "SINE", true, 3, "SIN" },
        { "SIN", true, 3, "SIN" },
        { "", false, 2, "OF" },
        { "SINE", true, 0, "SINE" },
    };
    for (const auto& c : cases)
    {
        setUp (c.text, 60, 20, c.on);
        look.maxTextLength = c.maxLength;
        EXPECT_EQ (look.toggleText (button), c.expected) << c.text << " on " << c.on << " max " << c.maxLength;
    }
}

TEST_F (ToggleFixture, BoxOfAToggle)
{
    // By default the box fills the bounds. squareBox centres a height-sized square, (60 − 20) / 2
    // = 20. The power icon takes an 18-pixel square centred in 30, and the record icon takes 20
    // centred in 40.
    EXPECT_EQ (look.toggleBox (60, 20), juce::Rectangle<float> (0, 0, 60, 20));
    look.squareBox = true;
    EXPECT_EQ (look.toggleBox (60, 20), juce::Rectangle<float> (20, 0, 20, 20));
    look.powerIcon = true;
    EXPECT_EQ (look.toggleBox (30, 30), juce::Rectangle<float> (6, 6, 18, 18));
    look.powerIcon = false;
    look.recordIcon = true;
    EXPECT_EQ (look.toggleBox (40, 40), juce::Rectangle<float> (10, 10, 20, 20));
}

TEST_F (ToggleFixture, OnRadioIsFilledWithTheAccentOffRadioIsOutlined)
{
    setUp ("SAW", 80, 30, true);
    const auto on = GuiTest::render (button);
    GuiTest::writeSnapshot (on, "button-radio-on");
    EXPECT_TRUE (isAccent (GuiTest::pixel (on, 4, 4))) << GuiTest::hex (GuiTest::pixel (on, 4, 4));
    // The sampled region covers the label, where black text on the accent fill is expected.
    EXPECT_GT (GuiTest::countPixels (on, { 20, 5, 40, 20 }, isBlack), 10) << "black text on the box";

    button.setToggleState (false, juce::dontSendNotification);
    const auto off = GuiTest::render (button);
    GuiTest::writeSnapshot (off, "button-radio-off");
    EXPECT_TRUE (isBackground (GuiTest::pixel (off, 4, 4)));
    // When off, the top row is mostly outline in a blue-leaning accent, and the label's pixels are
    // bluer still.
    EXPECT_GT (GuiTest::countPixels (off, { 0, 0, 80, 1 }, [] (juce::Colour c) { return c.getBlue() > 100; }), 40) << "outline";
    EXPECT_GT (GuiTest::countPixels (off, { 20, 5, 40, 20 }, [] (juce::Colour c) { return c.getBlue() > 150; }), 10) << "accent text";
}

TEST_F (ToggleFixture, DimmedToggleDrawsAtReducedAlpha)
{
    look.dimmed = true;
    setUp ("SAW", 80, 30, true);
    const auto image = GuiTest::render (button);
    GuiTest::writeSnapshot (image, "button-radio-dimmed");
    // Dimming is expected to draw the accent at alpha 0x66 over the background. The same blend is
    // computed here for comparison.
    const auto expected = GuiTest::background.overlaidWith (accent.withAlpha ((juce::uint8) 0x66));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 4, 4), expected, 6)) << GuiTest::hex (GuiTest::pixel (image, 4, 4));
}

TEST_F (ToggleFixture, PowerSymbolIsARingOpenAtTheTopWithoutBackground)
{
    look.powerIcon = true;
    look.drawsIcon = true;
    setUp ("", 30, 30, true);
    const auto image = GuiTest::render (button);
    GuiTest::writeSnapshot (image, "button-power-on");

    // Ring of radius 9 around (15, 15), open between 324 and 36 degrees, a stem to (15, 6).
    const auto accentNear = [&] (int x, int y) { return GuiTest::countPixels (image, { x - 1, y - 1, 3, 3 }, isAccent); };
    EXPECT_GT (accentNear (24, 15), 0);
    EXPECT_GT (accentNear (15, 24), 0);
    EXPECT_GT (accentNear (6, 15), 0);
    EXPECT_GT (accentNear (15, 9), 0) << "the stem";
    EXPECT_FALSE (isAccent (GuiTest::pixel (image, 18, 6))) << "the opening at 18 degrees";
    // Inside the ring, at y 19, the pixel is plain background, so no filled box is drawn under the
    // icon.
    EXPECT_TRUE (isBackground (GuiTest::pixel (image, 15, 19))) << "no box behind the symbol";
    EXPECT_TRUE (isBackground (GuiTest::pixel (image, 2, 2)));

    button.setToggleState (false, juce::dontSendNotification);
    const auto off = GuiTest::render (button);
    GuiTest::writeSnapshot (off, "button-power-off");
    EXPECT_FALSE (isAccent (GuiTest::pixel (off, 24, 15))) << "off draws the symbol faint";
}

TEST_F (ToggleFixture, NamedIconReplacesTheText)
{
    look.drawsIcon = true;
    setUp ("sqr", 40, 20, false);
    const auto image = GuiTest::render (button);
    GuiTest::writeSnapshot (image, "button-icon-sqr");
    const auto white = [] (juce::Colour c) { return c.getBrightness() > 0.8f && c.getSaturation() < 0.25f; };
    // The square wave's high half runs near y 5 and its low half near y 15, matching the worked
    // points of the "sqr" case below.
    EXPECT_GT (GuiTest::countPixels (image, { 6, 4, 14, 2 }, white), 8) << "the high half from x = 6 to 20";
    EXPECT_GT (GuiTest::countPixels (image, { 21, 14, 13, 2 }, white), 8) << "the low half from x = 20 to 34";

    button.setButtonText ("no such icon");
    const auto nothing = GuiTest::render (button);
    // An unknown name draws neither an icon nor the text.
    EXPECT_EQ (GuiTest::countPixels (nothing, { 2, 2, 36, 16 }, white), 0);
}

TEST (ButtonIcon, WorkedPoints)
{
    using E = PathElement;
    struct Case { const char* name; float width, height; std::vector<PathElement> expected; };
    // The points are placed in 15..85 percent of the width and 25..75 percent of the height. For
    // 100 × 40 that gives x 15..85 and y 10..30: "tri" turns at 15 + 70 / 4 = 32.5 and 67.5, and
    // "stop" steps at 15 + 14 = 29 and 85 − 14 = 71.
    const Case cases[] = {
        { "sqr", 40, 20, { { E::start, { 6, 10 } }, { E::line, { 6, 5 } }, { E::line, { 20, 5 } }, { E::line, { 20, 15 } }, { E::line, { 34, 15 } }, { E::line, { 34, 10 } } } },
        { "saw", 100, 40, { { E::start, { 15, 30 } }, { E::line, { 85, 10 } }, { E::line, { 85, 30 } } } },
        { "tri", 100, 40, { { E::start, { 15, 20 } }, { E::line, { 32.5f, 10 } }, { E::line, { 67.5f, 30 } }, { E::line, { 85, 20 } } } },
        { "stop", 100, 40, { { E::start, { 15, 10 } }, { E::line, { 29, 10 } }, { E::line, { 29, 30 } }, { E::line, { 71, 30 } }, { E::line, { 71, 10 } }, { E::line, { 85, 10 } } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto icon = ButtonIcon::create (c.name, c.width, c.height, 1.0f);
        EXPECT_TRUE (icon.known);
        const auto actual = elementsOf (icon.stroke);
        ASSERT_EQ (actual.size(), c.expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            EXPECT_EQ (actual[i].kind, c.expected[i].kind) << i;
            EXPECT_NEAR (actual[i].point.x, c.expected[i].point.x, 1.0e-3f) << i;
            EXPECT_NEAR (actual[i].point.y, c.expected[i].point.y, 1.0e-3f) << i;
        }
    }
}

TEST (ButtonIcon, RandomStepsAreFixedAndWhole)
{
    // 100 x 40: trunc(-20) x k / 1000 truncated: 400 -> -8, 753 -> -15, 104 -> -2 ...
    const auto elements = elementsOf (ButtonIcon::create ("rand", 100, 40, 1.0f).stroke);
    // The odd-indexed elements hold the six step heights checked below. Their x positions are
    // truncated to whole pixels.
    ASSERT_EQ (elements.size(), 13u);
    const float expectedY[] = { 22, 15, 28, 24, 12, 20 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ (elements[(size_t) (1 + 2 * i)].point.y, expectedY[i]) << i;
        EXPECT_FLOAT_EQ (elements[(size_t) (1 + 2 * i)].point.x, (float) (int) (15.0f + 70.0f * (float) i / 6.0f)) << i;
    }
}

TEST (ButtonIcon, RoutingAndTransportIconsFillTheirHeadsAndJoints)
{
    struct Case { const char* name; int subPaths; bool fills; };
    // Routing and transport icons are built from several sub-paths with a filled part. Filter,
    // ramp and wave icons are a single unfilled stroke.
    const Case cases[] = {
        { "serial", 5, true }, { "parallel2", 7, true }, { "parallel4", 5, true },
        { "forward", 2, true }, { "forward/forward", 2, true }, { "forward/backward", 2, true },
        { "lowpass", 1, false }, { "hipass", 1, false }, { "bandpass", 1, false }, { "notch", 1, false },
        { "lowshelf", 1, false }, { "rampUp", 1, false }, { "rampDown", 1, false }, { "rampUpAndDown", 1, false },
        { "sin", 1, false }, { "isaw", 1, false },
    };
    for (const auto& c : cases)
    {
        const auto icon = ButtonIcon::create (c.name, 100, 40, 2.0f);
        EXPECT_TRUE (icon.known) << c.name;
        EXPECT_EQ (subPathCount (icon.stroke), c.subPaths) << c.name;
        EXPECT_EQ (! icon.fill.isEmpty(), c.fills) << c.name;
    }
    EXPECT_FALSE (ButtonIcon::create ("SIN", 100, 40, 1.0f).known) << "names match exactly";
}

TEST (ButtonLookAndFeel, TextButtonIsAPillInTheAccentWhiteWhilePressed)
{
    ScopedEditorScale scale (590.0f);
    ButtonLookAndFeel look;
    juce::TextButton button ("GO");
    button.setLookAndFeel (&look);
    button.setSize (80, 30);
    juce::Image image (juce::Image::ARGB, 80, 30, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (GuiTest::background);
        // The last two arguments are highlighted and down. A pressed button fills its centre
        // white.
        look.drawButtonBackground (g, button, {}, false, true);
    }
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 40, 15), juce::Colours::white, 2));
    EXPECT_TRUE (isBackground (GuiTest::pixel (image, 0, 0))) << "rounded corners";
    {
        juce::Graphics g (image);
        // A highlighted button that is not pressed fills with the accent brightened by 0.4.
        look.drawButtonBackground (g, button, {}, true, false);
    }
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 40, 15), accent.brighter (0.4f), 2));
    GuiTest::writeSnapshot (GuiTest::render (button), "button-text");
    button.setLookAndFeel (nullptr);
}
