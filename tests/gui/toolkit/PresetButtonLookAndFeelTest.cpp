/*
 * Tests how PresetButtonLookAndFeel draws button backgrounds, toggles and fonts, and how
 * AppNameButtonLookAndFeel draws its two-line label, by rendering and sampling pixels. The fixture
 * holds an editor scale and one look-and-feel per test. style attaches the look-and-feel and sets
 * fixed fill, on and outline colours. background paints only drawButtonBackground into a fresh
 * transparent image, so button text cannot change the sampled pixels. Each test sets the button's
 * look-and-feel back to null at its end.
 */
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/PresetButtonLookAndFeel.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The look-and-feel draws its outline in the button's textColourOnId, which style sets to
    // outline.
    const juce::Colour fill (0xff252525), onFill (0xff003d52), outline (0xff54bd61);

    struct PresetButtonFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        PresetButtonLookAndFeel look;

        template <typename ButtonType>
        void style (ButtonType& button, int width, int height)
        {
            button.setLookAndFeel (&look);
            button.setSize (width, height);
            button.setColour (juce::TextButton::buttonColourId, fill);
            button.setColour (juce::TextButton::buttonOnColourId, onFill);
            button.setColour (juce::TextButton::textColourOnId, outline);
        }

        juce::Image background (juce::Button& button, bool highlighted, bool down)
        {
            // A cleared ARGB image leaves visible only what drawButtonBackground paints.
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            // The colour argument is empty, so any fill must come from the button's own colour
            // ids.
            look.drawButtonBackground (g, button, {}, highlighted, down);
            return image;
        }
    };
}

TEST_F (PresetButtonFixture, PressedUsesTheOnColourHoverBrightens)
{
    juce::TextButton button ("SAVE");
    style (button, 100, 30);
    // Being held down takes priority over hover and selects the on colour.
    EXPECT_EQ (GuiTest::pixel (background (button, true, true), 50, 15), onFill);
    // Hover alone brightens the normal fill by 0.08.
    EXPECT_EQ (GuiTest::pixel (background (button, true, false), 50, 15), fill.brighter (0.08f));
    EXPECT_EQ (GuiTest::pixel (background (button, false, false), 50, 15), fill);
    // Row 0 is on the outline, which is sampled with a tolerance because of antialiasing.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (background (button, false, false), 50, 0), outline, 8));
    GuiTest::writeSnapshot (GuiTest::render (button), "preset-button-text");
    button.setLookAndFeel (nullptr);
}

TEST_F (PresetButtonFixture, DisabledButtonKeepsItsFillButDarkensItsOutline)
{
    juce::Component parent;
    juce::TextButton button ("SAVE");
    style (button, 100, 30);
    parent.addAndMakeVisible (button);
    // Disabling the parent disables the button, which keeps its fill but darkens its outline by
    // 0.4.
    parent.setEnabled (false);
    const auto image = background (button, false, false);
    EXPECT_EQ (GuiTest::pixel (image, 50, 15), fill);
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 50, 0), outline.darker (0.4f), 8)) << GuiTest::hex (GuiTest::pixel (image, 50, 0));
    button.setLookAndFeel (nullptr);
}

TEST_F (PresetButtonFixture, ToggleAreaAndOutline)
{
    // toggleArea insets 2 pixels left and right and 1 pixel top and bottom, so 100 × 30 gives 96 ×
    // 28. Sizes too small for the inset clamp to 0 rather than going negative, as a width of 3
    // shows.
    EXPECT_EQ (PresetButtonLookAndFeel::toggleArea (100, 30), juce::Rectangle<int> (2, 1, 96, 28));
    EXPECT_EQ (PresetButtonLookAndFeel::toggleArea (100, 3), juce::Rectangle<int> (2, 1, 96, 1));
    EXPECT_EQ (PresetButtonLookAndFeel::toggleArea (3, 1), juce::Rectangle<int> (2, 1, 0, 0));

    juce::ToggleButton toggle ("FAVOURITES");
    style (toggle, 100, 30);
    const auto outlinePixels = [&] {
        const auto image = GuiTest::render (toggle);
        return GuiTest::countPixels (image, image.getBounds(), [] (juce::Colour c) { return GuiTest::near (c, outline, 40); });
    };
    // A default Colour is transparent black.
    toggle.setColour (juce::TextButton::textColourOffId, juce::Colour());
    EXPECT_EQ (outlinePixels(), 0) << "transparent black draws no outline";
    toggle.setColour (juce::TextButton::textColourOffId, outline);
    EXPECT_GT (outlinePixels(), 20);

    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = GuiTest::render (toggle);
    GuiTest::writeSnapshot (on, "preset-button-toggle-on");
    // x 10 lies inside the toggle area, which an on toggle fills with the on colour.
    EXPECT_EQ (GuiTest::pixel (on, 10, 15), onFill);
    toggle.setLookAndFeel (nullptr);
}

TEST_F (PresetButtonFixture, LabelFontIsEightTenthsOfTheLabel)
{
    juce::Label label;
    label.setSize (100, 30);
    // The label font is 0.8 × 30 = 24. The text button font works out to 0.7 × 40 = 28.
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 24.0f);
    juce::TextButton button;
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 40).getHeight(), 28.0f);
}

TEST (AppNameButtonLookAndFeel, ShowsTheProductAboveAndTheVersionBelow)
{
    EXPECT_EQ (AppNameButtonLookAndFeel::versionText(), "v1.4.0");
    EXPECT_EQ (AppNameButtonLookAndFeel::productName, "Keltro Ilvex");

    AppNameButtonLookAndFeel look;
    juce::TextButton button ("ignored");
    button.setLookAndFeel (&look);
    button.setSize (160, 60);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1d1d1d));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff1d1d1d));
    const auto image = GuiTest::render (button);
    GuiTest::writeSnapshot (image, "app-name-button");

    // White means bright and barely saturated; accent means within 50 of the accent colour.
    const auto white = [] (juce::Colour c) { return c.getBrightness() > 0.8f && c.getSaturation() < 0.2f; };
    const auto accent = [] (juce::Colour c) { return GuiTest::near (c, juce::Colour (0xff00b8f8), 50); };
    // The top band, rows 2..31, must hold light name text and no accent. The band from row 36 down
    // must hold accent text.
    EXPECT_GT (GuiTest::countPixels (image, { 2, 2, 156, 30 }, white), 50) << "the name at the top";
    EXPECT_EQ (GuiTest::countPixels (image, { 2, 2, 156, 30 }, accent), 0);
    EXPECT_GT (GuiTest::countPixels (image, { 2, 36, 156, 22 }, accent), 20) << "the version at the bottom";
    button.setLookAndFeel (nullptr);
}
