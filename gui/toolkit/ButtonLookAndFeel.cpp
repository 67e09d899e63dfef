/*
 * Paints text buttons as filled pills and toggles as boxes holding text, a named icon, or a power
 * or record symbol, all steered by the public flags and colours of the header. drawToggleButton
 * gets its box from toggleBox and draws a fill or outline only for text toggles. It then either
 * hands off to drawIcon or lays out the text from toggleText through drawFitted. The base class's
 * accent colour and dimmed flag tint every box, and drawButtonText asks getTextButtonFont for its
 * font.
 */
#include "gui/toolkit/ButtonLookAndFeel.h"

#include "gui/toolkit/ButtonIcons.h"
#include "gui/toolkit/UIScale.h"

#include <algorithm>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    const juce::Colour recordFrameColour { 0xffeee2df };
    const juce::Colour recordColour { 0xffff0000 };

    // Centres a box textHeight tall, truncated to whole pixels, over the full width; with height
    // 40 and textHeight 22 the box starts at y 9 and is 22 high. The text may use at most two
    // lines.
    void drawFitted (juce::Graphics& g, const juce::String& text, int width, float height, float textHeight)
    {
        const juce::Rectangle<int> box (0, (int) (0.5f * height - 0.5f * textHeight), width, (int) textHeight);
        g.drawFittedText (text, box, juce::Justification::centred, 2, 0.0f);
    }
}

// The colour argument is ignored. The pill takes the accent, brightened when hovered and white
// while pressed, and is then dimmed if the control is inactive. A corner radius of half the height
// rounds both ends fully: a 30 px button gets a 15 px radius.
void ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool down)
{
    auto colour = highlighted ? accentColour.brighter (0.4f) : accentColour;
    if (down)
        colour = juce::Colours::white;
    if (dimmed)
        colour = dim (colour);
    g.setColour (colour);
    const auto h = (float) button.getHeight();
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), h, 0.5f * h);
}

juce::Font ButtonLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    auto font = getUIFont();
    if (largeText)
        font.setHeight (0.9f * (float) button.getHeight());
    return font;
}

void ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (juce::Colours::black);
    const auto h = (float) button.getHeight();
    // The text box height is the font height clamped to between 10% and 80% of the button. A 40 px
    // button with a 22 px font keeps 22; with a 40 px large-text font it gets 32.
    const float j = std::max (std::min (font.getHeight(), 0.8f * h), 0.1f * h);
    drawFitted (g, button.getButtonText(), button.getWidth(), h, j);
}

juce::Rectangle<float> ButtonLookAndFeel::toggleBox (float width, float height) const
{
    // Plain toggles use the whole button. When both are set, power outranks record: 100 x 40 with
    // powerIcon gives side 24 and the box (38, 8, 24, 24).
    if (! (squareBox || powerIcon || recordIcon))
        return { 0.0f, 0.0f, width, height };
    float side = std::min (width, height);
    if (powerIcon)
        side *= 0.6f;
    else if (recordIcon)
        side *= 0.5f;
    return { (width - side) / 2.0f, (height - side) / 2.0f, side, side };
}

juce::String ButtonLookAndFeel::toggleText (const juce::Button& button) const
{
    auto text = button.getButtonText();
    // Empty button text falls back to onText or offText by state. A maxTextLength of zero or less
    // means no cut; with 3, "FORWARD" becomes "FOR".
    if (text.isEmpty())
        text = button.getToggleState() ? onText : offText;
    if (maxTextLength > 0 && text.length() > maxTextLength)
        text = text.substring (0, maxTextLength);
    return text;
}

void ButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const bool on = button.getToggleState();
    // Custom colours are chosen by state; without them, both states use the accent.
    auto boxColour = useCustomColours ? (on ? onBackgroundColour : offBackgroundColour) : accentColour;
    if (dimmed)
        boxColour = dim (boxColour);
    g.setColour (boxColour);

    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    const auto box = toggleBox (width, height);

    // The power and record symbols draw their own frame in drawIcon, so only text toggles get a
    // box here.
    if (! powerIcon && ! recordIcon)
    {
        if (on)
        {
            g.fillRect (box);
            g.setColour (useCustomColours ? onTextColour : juce::Colours::black);
        }
        else
        {
            if (offGradient)
            {
                // The outline (and, without custom colours, the text) keep this fill.
                g.setGradientFill (juce::ColourGradient (offBackgroundColour.darker (1.5f).withAlpha ((juce::uint8) 0x33), 0.0f, 0.0f,
                                                         offBackgroundColour.withAlpha ((juce::uint8) 0x33), 0.0f, height, false));
                g.fillRect (box);
            }
            // With neither a gradient nor custom colours, the outline and the text keep the box
            // colour.
            if (drawsOutline)
                g.drawRect (box, getScaledHalfLineThickness());
            if (useCustomColours)
                g.setColour (offTextColour);
        }
    }

    // An icon replaces the text completely; nothing below it runs.
    if (drawsIcon)
    {
        drawIcon (g, button, box);
        return;
    }

    auto font = getUIFont();
    // j keeps the layout box between 10% and 90% of the height. Large text changes only the font,
    // to 60% of the height, while the box stays at j.
    const float j = std::max (std::min (font.getHeight(), 0.9f * height), 0.1f * height);
    font.setHeight (largeText ? 0.6f * height : j);
    g.setFont (font);
    drawFitted (g, toggleText (button), (int) width, height, j);
}

void ButtonLookAndFeel::drawIcon (juce::Graphics& g, const juce::Button& button, juce::Rectangle<float> box)
{
    const bool on = button.getToggleState();
    const float line = getScaledLineThickness();
    const float cx = box.getCentreX(), cy = box.getCentreY();
    const float L = box.getWidth(), G = box.getHeight();

    // A stem runs from the centre to the box top, and a separate arc from 0.2π to 1.8π leaves its
    // gap around the stem. When off the symbol is drawn translucent; the dimmed flag is not
    // applied here.
    if (powerIcon)
    {
        juce::Path path;
        path.startNewSubPath (cx, cy);
        path.lineTo (cx, box.getY());
        path.addCentredArc (cx, cy, L / 2.0f, G / 2.0f, 0.0f, 0.2f * pi, 1.8f * pi, true);
        g.setColour (on ? accentColour : accentColour.withAlpha ((juce::uint8) 0x66));
        g.strokePath (path, { 1.5f * line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
        return;
    }

    if (recordIcon)
    {
        // The frame sits 4 line widths outside the box. When on, a rounded square covers the
        // middle 60%; when off, a full circle fills the box.
        const float r = 4.0f * line;
        g.setColour (recordFrameColour);
        juce::Path frame;
        frame.addRectangle (box.getX() - r, box.getY() - r, L + 2.0f * r, G + 2.0f * r);
        g.strokePath (frame, { 3.0f * line, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
        g.setColour (recordColour);
        if (on)
            g.fillRoundedRectangle (box.getX() + 0.2f * L, box.getY() + 0.2f * G, 0.6f * L, 0.6f * G, 3.0f * line);
        else
            g.fillEllipse (box);
        return;
    }

    // Named icons are laid out from the component's origin over the box's size.
    const auto icon = ButtonIcon::create (button.getButtonText(), L, G, line);
    g.setColour (dimmed ? dim (juce::Colours::white) : juce::Colours::white);
    g.fillPath (icon.fill);
    g.strokePath (icon.stroke, { line, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
}
