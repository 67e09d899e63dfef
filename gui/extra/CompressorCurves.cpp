/*
 * Stateless helpers for the compressor views. They map levels to proportions of the view, build
 * the single- and double-threshold transfer curves as paths, turn a metered level into a fill
 * fraction, and convert a diagonal drag into two parameter proportions. A caller builds a curve
 * and hands it, with a fill fraction, to paintTransferView. That function strokes the curve and
 * then closes it into the area under the curve, which clips the fill.
 */
#include "gui/extra/CompressorCurves.h"

#include <algorithm>
#include <cmath>

namespace CompressorCurves
{
    float levelProportion (float decibels) noexcept
    {
        // For example -30 dB gives 0.5, -60 gives 0 and 0 dB gives 1.
        return (decibels + levelRange) / levelRange;
    }

    juce::Path singleTransferCurve (const SingleCurve& curve, float width, float height)
    {
        const float e = levelProportion (curve.threshold);
        const float k = curve.knee / levelRange;
        // Make-up in pixels, subtracted from every y below, which lifts the whole curve because y
        // grows downwards.
        const float g = height * curve.makeUp / levelRange;
        const float s = curve.slope;

        juce::Path path;
        path.startNewSubPath (0.0f, height - g);
        path.lineTo (width * (e - k), height * (1.0f - e + k) - g);
        path.quadraticTo (width * e, height * (1.0f - e) - g, width * (e + k), height * (1.0f - e - k * s) - g);
        // The output proportion at the right edge is e + (1 - e) * s. For example threshold -30,
        // slope 0.5, no make-up and height 100 give e = 0.5 and y = 25, an output of -15 dB.
        path.lineTo (width, height * (1.0f - e) * (1.0f - s) - g);
        return path;
    }

    float singleFillFraction (float level) noexcept
    {
        // For example level 60 gives 1 - 1.5 * 0.5 = 0.25.
        return 1.0f - std::clamp (1.5f * (1.0f - (level - 20.0f) / 80.0f), 0.0f, 1.0f);
    }

    juce::Path doubleTransferCurve (const DoubleCurve& curve, float width, float height)
    {
        const float u = levelProportion (curve.upperThreshold);
        const float l = levelProportion (curve.lowerThreshold);
        const float k = curve.knee / levelRange;
        const float middleX = width * (l + u) / 2.0f;
        const float middleY = height * (1.0f - (l + u) / 2.0f);

        juce::Path path;
        path.startNewSubPath (0.0f, height * (1.0f - l * (1.0f - curve.lowerSlope)));
        path.lineTo (width * (l - k), height * (1.0f - l + k * curve.lowerSlope));
        // With knee 4 (k about 0.067), thresholds -30 and -28 give l = 0.5, u about 0.533 and a
        // midpoint at 0.517. So this knee stops at 0.517 instead of 0.567, and the next line
        // shrinks to a single point.
        path.quadraticTo (width * l, height * (1.0f - l), std::min (width * (l + k), middleX), std::max (height * (1.0f - l - k), middleY));
        path.lineTo (std::max (width * (u - k), middleX), std::min (height * (1.0f - u + k), middleY));
        path.quadraticTo (width * u, height * (1.0f - u), width * (u + k), height * (1.0f - u - k * curve.upperSlope));
        path.lineTo (width, height * (1.0f - u) * (1.0f - curve.upperSlope));
        return path;
    }

    float doubleFillFraction (float level) noexcept
    {
        return std::clamp (levelProportion (level), 0.0f, 1.0f);
    }

    std::pair<float, float> diagonalDrag (juce::Point<int> press, juce::Point<int> mouse, float width, float height,
                                          float firstStart, float secondStart) noexcept
    {
        constexpr float c = 0.7071f;
        const float diagonal = std::sqrt (width * width + height * height);
        // A zero-sized or NaN view size would break the divisions below, so the starts come back
        // unchanged.
        if (! (diagonal > 0.0f))
            return { firstStart, secondStart };
        // Moving right or up raises x - y, and moving right or down raises x + y; c projects these
        // onto the diagonals. In a 100 by 100 view, 10 px to the right adds 0.05 to the first
        // value and 0.1 to the second.
        const auto along = (float) ((mouse.x - mouse.y) - (press.x - press.y));
        const auto across = (float) ((mouse.x + mouse.y) - (press.x + press.y));
        return { std::clamp (along * c / diagonal + firstStart, 0.0f, 1.0f),
                 std::clamp (across * c / (diagonal / 2.0f) + secondStart, 0.0f, 1.0f) };
    }

    void paintTransferView (juce::Graphics& g, juce::Path curve, float fillFraction, const Look& look, float width, float height)
    {
        const float t = look.lineThickness;
        const float half = 0.5f * t;

        juce::Path guide;
        guide.startNewSubPath (0.0f, height);
        guide.lineTo (width, 0.0f);
        juce::Path dashedGuide;
        const float dashes[] = { 5.0f * t, 5.0f * t };
        juce::PathStrokeType (half).createDashedStroke (dashedGuide, guide, dashes, 2);
        g.setColour (look.lineColour);
        g.strokePath (dashedGuide, juce::PathStrokeType (half));

        g.setColour (look.curveColour);
        // Stroked before the lines added below turn the same path into the closed area under the
        // curve.
        g.strokePath (curve, { t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });

        curve.lineTo (width, height);
        curve.lineTo (0.0f, height);
        curve.closeSubPath();
        const juce::Rectangle<float> frame (0.0f, 0.0f, width, height);
        g.setColour (look.lineColour);
        g.drawRect (frame, half);

        // The clip lasts until this saved state is restored at the end of the function. Inside it,
        // the frame is drawn again so it shows over the fill.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (curve);
        // Fractions up to 0.01 draw no fill.
        if (fillFraction > 0.01f)
        {
            g.setColour (look.fillColour);
            g.fillRect (frame.withWidth (fillFraction * width));
        }
        g.setColour (look.lineColour);
        g.drawRect (frame, half);
    }
}
