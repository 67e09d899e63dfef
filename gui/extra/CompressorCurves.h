#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>

// The level transfer curves of the compressor views: input level across, output level up,
// both from -60 dB to 0 dB, in a view of the given size (y grows downwards).
namespace CompressorCurves
{
    inline constexpr float levelRange = 60.0f;

    // Where a level lies along either axis: (v + 60) / 60, not clamped.
    float levelProportion (float decibels) noexcept;

    // One threshold T with a soft knee K, slope S above it and make-up G, all in dB (S in
    // output dB per input dB).
    struct SingleCurve
    {
        float threshold = 0.0f;
        float slope = 0.0f;
        float knee = 0.0f;
        float makeUp = 0.0f;
    };

    // Output equals input raised by G below T - K, bends up to T + K, then rises S per dB.
    juce::Path singleTransferCurve (const SingleCurve&, float width, float height);
    // The share of the width the level fill covers: none up to about 46.7, all from 100.
    float singleFillFraction (float level) noexcept;

    // Expansion below the lower threshold, compression above the upper one.
    struct DoubleCurve
    {
        float upperThreshold = 0.0f;
        float lowerThreshold = 0.0f;
        float knee = 4.0f;
        float upperSlope = 0.5f;
        float lowerSlope = 2.0f;
    };

    // Knees that would overlap meet at the midpoint between the two thresholds.
    juce::Path doubleTransferCurve (const DoubleCurve&, float width, float height);
    // The level's place on the scale, 0..1.
    float doubleFillFraction (float level) noexcept;

    // The two parameters' proportions after a diagonal drag from the press to the mouse:
    // towards the top right raises the first, towards the bottom right raises the second at
    // twice the rate. Both are clamped to 0..1.
    std::pair<float, float> diagonalDrag (juce::Point<int> press, juce::Point<int> mouse, float width, float height,
                                          float firstStart, float secondStart) noexcept;

    // What both windows draw around their curve: the dashed diagonal guide, the curve, the
    // level fill clipped to the area under the curve, and the frame.
    struct Look
    {
        juce::Colour curveColour;
        juce::Colour lineColour;
        juce::Colour fillColour;
        float lineThickness = 1.0f;
    };

    void paintTransferView (juce::Graphics&, juce::Path curve, float fillFraction, const Look&, float width, float height);
}
