/*
 * Draws the dropdown's popup: a dark base with a fading menuColour gradient, item cells tinted by
 * state, and centred white text or an icon, using fixed font heights.
 * getOptionsForComboBoxPopupMenu widens long lists through minimumColumnsFor, so 45 items open in
 * 3 columns.
 */
#include "gui/toolkit/ComboBoxLookAndFeel.h"

#include "gui/toolkit/UIScale.h"

void ComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int height)
{
    g.fillAll (juce::Colour (0xff1d1d1d));
    // The gradient is strongest at the top and fades toward the bottom, over the opaque fill below
    // it.
    g.setGradientFill (juce::ColourGradient (menuColour.withAlpha ((juce::uint8) 0x40), 0.0f, 0.0f,
                                             menuColour.withAlpha ((juce::uint8) 0x0d), 0.0f, (float) height, false));
    g.fillAll();
}

void ComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                             bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                             const juce::String&, const juce::Drawable* icon,
                                             const juce::Colour* textColour)
{
    // Ticked items keep the full colour. Other items are brightened when highlighted and halved
    // otherwise, and every cell is then drawn partly transparent.
    auto colour = textColour != nullptr ? *textColour : menuColour;
    if (! isTicked)
        colour = isHighlighted ? colour.brighter (0.2f) : darkened (colour);
    g.setColour (colour.withAlpha ((juce::uint8) 0xb2));
    g.fillRect (area);

    // An icon takes the place of the text and is fitted centred in the cell.
    if (icon != nullptr)
    {
        icon->drawWithin (g, area.withZeroOrigin().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white);
    g.drawText (text, area.toFloat(), juce::Justification::centred, true);
}

void ComboBoxLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white);
    g.drawText (sectionName, area, juce::Justification::centredLeft, true);
}

juce::Font ComboBoxLookAndFeel::getPopupMenuFont()
{
    auto font = getComboBoxBaseFont();
    // The heights are fixed, not scaled: 46 or 22 for menu items, 20 for the box's own font.
    font.setHeight (largeMenuFont ? 46.0f : 22.0f);
    return font;
}

juce::Font ComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    auto font = getComboBoxBaseFont();
    font.setHeight (20.0f);
    return font;
}

juce::PopupMenu::Options ComboBoxLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withMinimumNumColumns (minimumColumnsFor (box.getNumItems()));
}
