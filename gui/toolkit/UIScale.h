#pragma once

#include <juce_graphics/juce_graphics.h>

// The values every drawn size is derived from. The editor writes them (the units and
// initialHeight when it lays out a new window, currentHeight on every resize); all drawing and
// layout code reads them on the message thread. They are process-wide: an editor that wants
// its own sizes while other editors are open re-applies its captured values before it lays out
// or paints (see Values).
struct UIScale
{
    static inline float initialHeight = 1.0f;
    static inline float currentHeight = 1.0f;
    static inline float lineUnit = 1.0f;
    static inline float fontUnit = 1.0f;
    static inline float marginUnit = 1.0f;
    static inline float headerHeight = 1.0f;
    static inline float pageSelectorHeight = 1.0f;
    static inline float keyboardHeight = 1.0f;
    static inline float contentFraction = 1.0f;

    // A copy of all nine values, so that one editor can restore its own scale after another
    // editor in the same process wrote different ones.
    struct Values
    {
        float initialHeight = 1.0f, currentHeight = 1.0f, lineUnit = 1.0f, fontUnit = 1.0f,
              marginUnit = 1.0f, headerHeight = 1.0f, pageSelectorHeight = 1.0f,
              keyboardHeight = 1.0f, contentFraction = 1.0f;

        static Values capture() noexcept;
        void apply() const noexcept;
    };

    // A unit at the current size: (currentHeight / initialHeight) x (contentFraction x unit),
    // evaluated in that order so every caller gets the same float.
    static float scaled (float unit) noexcept;
    // The container margin: the scaled margin unit, at least 1.
    static float scaledMargin() noexcept;
};

float getScaledLineThickness() noexcept;
float getScaledHalfLineThickness() noexcept;
float getScaledDoubleMargin() noexcept;

// The embedded typeface (built once per process from the compiled-in font file).
juce::Typeface::Ptr getEmbeddedTypeface();

// A copy of the UI font with the scaled font height (no lower limit of its own).
juce::Font getUIFont();
// Unscaled base fonts on the same typeface; callers copy them and set their own heights.
const juce::Font& getComboBoxBaseFont();
const juce::Font& getPresetButtonBaseFont();
