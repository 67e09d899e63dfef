/*
 * Implements the process-wide scale values: a snapshot and restore of all nine statics, the scaled
 * unit, and the line and margin sizes derived from it, which never fall below 1. It also holds the
 * embedded typeface and the fonts built on it. Every helper reads the current statics on each
 * call. An editor must therefore apply its captured Values before it lays out or paints if it
 * wants these functions to return its own sizes.
 */
#include "gui/toolkit/UIScale.h"

#include "IlvexFontData.h"

#include <algorithm>

UIScale::Values UIScale::Values::capture() noexcept
{
    // Field order matches the declaration order in Values, because the aggregate is filled by
    // position.
    return { UIScale::initialHeight, UIScale::currentHeight, UIScale::lineUnit, UIScale::fontUnit,
             UIScale::marginUnit, UIScale::headerHeight, UIScale::pageSelectorHeight,
             UIScale::keyboardHeight, UIScale::contentFraction };
}

void UIScale::Values::apply() const noexcept
{
    UIScale::initialHeight = initialHeight;
    UIScale::currentHeight = currentHeight;
    UIScale::lineUnit = lineUnit;
    UIScale::fontUnit = fontUnit;
    UIScale::marginUnit = marginUnit;
    UIScale::headerHeight = headerHeight;
    UIScale::pageSelectorHeight = pageSelectorHeight;
    UIScale::keyboardHeight = keyboardHeight;
    UIScale::contentFraction = contentFraction;
}

float UIScale::scaled (float unit) noexcept
{
    // Example: initialHeight 600, currentHeight 900, contentFraction 0.8 and unit 10 give 1.5 x 8
    // = 12.
    return (currentHeight / initialHeight) * (contentFraction * unit);
}

float UIScale::scaledMargin() noexcept
{
    // A margin that scales to 0.4 becomes 1, so a very small window still keeps a visible margin.
    return (float) std::max (1.0, (double) scaled (marginUnit));
}

float getScaledLineThickness() noexcept
{
    return (float) std::max (1.0, (double) UIScale::scaled (UIScale::lineUnit));
}

float getScaledHalfLineThickness() noexcept
{
    // Half of the clamped thickness, so it is never less than 0.5.
    return 0.5f * getScaledLineThickness();
}

float getScaledDoubleMargin() noexcept
{
    return 2.0f * UIScale::scaledMargin();
}

juce::Typeface::Ptr getEmbeddedTypeface()
{
    // One typeface shared by every font: the data and its length never change.
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        IlvexFontData::Oswald_300Light_ttf, (size_t) IlvexFontData::Oswald_300Light_ttfSize);
    return typeface;
}

namespace
{
    const juce::Font& uiBaseFont()
    {
        // Built once on the first call; getUIFont copies it and changes only the height.
        static const juce::Font font (getEmbeddedTypeface());
        return font;
    }
}

juce::Font getUIFont()
{
    auto font = uiBaseFont();
    font.setHeight (UIScale::scaled (UIScale::fontUnit));
    return font;
}

const juce::Font& getComboBoxBaseFont()
{
    static const juce::Font font (getEmbeddedTypeface());
    return font;
}

const juce::Font& getPresetButtonBaseFont()
{
    static const juce::Font font (getEmbeddedTypeface());
    return font;
}
