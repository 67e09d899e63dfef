#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The drawing of a table of curves (frames of pointsPerFrame values in -1..1): the curve at a
// table position, alone and centred (2D) or on a stack of frames with the first near the
// bottom and the last near the top (3D).
namespace TableFrames
{
    inline constexpr int pointsPerFrame = 400;

    // Where a position (0..1 across the table, clamped) falls: between frames first and
    // second at the fraction, and its depth in the stack (1 first frame, 0 last, 0.5 alone).
    struct Selection
    {
        int first = 0;
        int second = 0;
        float fraction = 0.0f;
        float depth = 0.5f;
    };

    Selection select (int frames, float position) noexcept;

    // The positions of the frames a stack of the given size shows, evenly from 0 to 1.
    std::vector<float> stackPositions (int framesShown);

    // How the curves are laid out in a view of a given size.
    struct Layout
    {
        float width = 0.0f;
        float height = 0.0f;
        int framesShown = 1;
        bool threeD = false;
    };

    // A point of a curve: x at the column proportion, y for value v at the depth.
    juce::Point<float> point (const Layout&, float column, float value, float depth) noexcept;

    // Adds the curve at the position to the path; an empty table adds nothing.
    void addCurve (juce::Path&, const std::vector<float>& samples, float position, const Layout&);
}
