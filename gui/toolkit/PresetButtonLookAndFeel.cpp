/*
 * Draws buttons and labels in two styles. Text buttons get a filled rounded background with an
 * outline, and a font scaled to their height. Toggle buttons get a pill with centred white text,
 * and labels get a font scaled to their height. The app-name style ignores the button's own text
 * and draws a fixed name at the top left and a version string at the bottom left of one area.
 */
#include "gui/toolkit/PresetButtonLookAndFeel.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>

namespace
{
    constexpr float hoverBrightening = 0.08f;
}

void PresetButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                    bool highlighted, bool down)
{
    auto colour = button.findColour (juce::TextButton::buttonColourId);
    // A pressed button uses the on colour unchanged, hover brightens the normal colour by 0.08,
    // and otherwise the normal colour is used as it is.
    if (down)
        colour = button.findColour (juce::TextButton::buttonOnColourId);
    else if (highlighted)
        colour = colour.brighter (hoverBrightening);

    const auto bounds = button.getLocalBounds().toFloat();
    // The corner is a quarter of the height in whole pixels: a 30 px button gives 7.
    const auto corner = (float) (button.getHeight() / 4);
    g.setColour (colour);
    g.fillRoundedRectangle (bounds, corner);

    auto outline = button.findColour (juce::TextButton::textColourOnId);
    // A disabled button keeps its fill but darkens its outline.
    if (! button.isEnabled())
        outline = outline.darker (0.4f);
    g.setColour (outline);
    g.drawRoundedRectangle (bounds, corner, 2.0f);
}

juce::Font PresetButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto font = getPresetButtonBaseFont();
    // The text is 70 % of the button's height.
    font.setHeight (0.7f * (float) buttonHeight);
    return font;
}

juce::Rectangle<int> PresetButtonLookAndFeel::toggleArea (int width, int height)
{
    // Insets 2 px on the left and right and 1 px at the top and bottom, and never gives a negative
    // size.
    return { 2, 1, std::max (0, width - 4), std::max (0, height - 2) };
}

void PresetButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                             : juce::TextButton::buttonColourId);
    if (highlighted)
        colour = colour.brighter (hoverBrightening);

    const auto area = toggleArea (button.getWidth(), button.getHeight());
    const auto a = area.getHeight();
    // A corner of half the height makes the ends round: a height of 20 gives radius 10.
    const auto corner = (float) (a / 2);
    g.setColour (colour);
    g.fillRoundedRectangle (area.toFloat(), corner);

    const auto outline = button.findColour (juce::TextButton::textColourOffId);
    // The outline is drawn only when textColourOffId differs from a default Colour, which is
    // transparent black.
    if (outline != juce::Colour())
    {
        g.setColour (outline);
        // The outline's thickness is 4 % of the pill's height.
        g.drawRoundedRectangle (area.toFloat(), corner, 0.04f * (float) a);
    }

    auto font = getUIFont();
    // The UI font shrinks to 60 % of the pill's height when it is larger, and never grows.
    font.setHeight (std::min (font.getHeight(), 0.6f * (float) a));
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 2, 0.0f);
}

juce::Font PresetButtonLookAndFeel::getLabelFont (juce::Label& label)
{
    auto font = getPresetButtonBaseFont();
    font.setHeight (0.8f * (float) label.getHeight());
    return font;
}

const juce::String AppNameButtonLookAndFeel::productName { "Keltro Ilvex" };

juce::String AppNameButtonLookAndFeel::versionText()
{
    // The build's version string with a leading v.
    return juce::String ("v") + ILVEX_VERSION_STRING;
}

void AppNameButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Both lines share one area inset by 2 px: for a 44 px button the area is 40 high, the name
    // 28.8 high at the top left and the version 16.8 high at the bottom left.
    const juce::Rectangle<int> area (2, 2, std::max (0, button.getWidth() - 4), std::max (0, button.getHeight() - 4));
    const auto a = (float) area.getHeight();

    auto nameFont = getPresetButtonBaseFont();
    nameFont.setHeight (0.72f * a);
    g.setFont (nameFont);
    g.setColour (juce::Colours::white);
    g.drawFittedText (productName, area, juce::Justification::topLeft, 2, 0.0f);

    auto versionFont = getPresetButtonBaseFont();
    versionFont.setHeight (0.42f * a);
    g.setFont (versionFont);
    g.setColour (juce::Colour (0xff00b8f8));
    g.drawFittedText (versionText(), area, juce::Justification::bottomLeft, 2, 0.0f);
}
