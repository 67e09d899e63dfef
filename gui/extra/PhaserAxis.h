#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

// The phaser view's frequency axis: notes 13 (17.3 Hz) to 138 (about 23.7 kHz) spread evenly
// across the width. Drawing and dragging use the same mapping, so the frequency under the
// mouse follows it.
namespace PhaserAxis
{
    inline constexpr float lowestNote = 13.0f;
    inline constexpr float highestNote = 138.0f;
    inline constexpr float span = highestNote - lowestNote;

    // Where a note lies across the width, not clamped.
    float proportionOfNote (float note) noexcept;
    // Where a frequency lies across the width; frequencies beyond the edges lie at them.
    float proportionOfFrequency (float hertz) noexcept;
    // The note after a horizontal drag of dx pixels in a view of the given width.
    float noteAfterDrag (float startNote, float dx, float width) noexcept;

    // The pinched outline: straight sides, top and bottom bowed towards the middle.
    juce::Path outline (int width, int height);

    // The notch positions and levels of the upper (0) and lower (1) rows.
    struct Notches
    {
        std::array<float, 2> notes {};
        std::array<float, 2> levels {};
    };

    // The bars drawn around each row's notch, bars per row of the given width; bars off the
    // axis are left out.
    std::vector<juce::Rectangle<float>> bars (const Notches&, int barsPerRow, float barWidth, float width, float height);
}
