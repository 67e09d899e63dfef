/*
 * Maps notes and frequencies to a 0-to-1 position across the phaser view and builds the view's
 * outline and notch bars. proportionOfFrequency turns hertz into a note and reuses
 * proportionOfNote, and bars places every rectangle through it too, so the grid, the bars and the
 * drag share one linear note scale, which noteAfterDrag inverts for pixel offsets.
 */
#include "gui/extra/PhaserAxis.h"

#include "engine/core/NoteConversion.h"

#include <algorithm>
#include <cmath>

namespace PhaserAxis
{
    float proportionOfNote (float note) noexcept
    {
        // Linear in notes: note 75.5 lies at (75.5 - 13) / 125 = 0.5.
        return (note - lowestNote) / span;
    }

    float proportionOfFrequency (float hertz) noexcept
    {
        return std::clamp (proportionOfNote (frequencyToNote (hertz)), 0.0f, 1.0f);
    }

    float noteAfterDrag (float startNote, float dx, float width) noexcept
    {
        // A drag across the full width moves by the whole span; a zero or negative width keeps the
        // start note and avoids dividing by zero.
        return width > 0.0f ? startNote + dx / width * span : startNote;
    }

    juce::Path outline (int width, int height)
    {
        const auto w = (float) width, h = (float) height;
        const auto middle = (float) (width / 2);
        juce::Path path;
        path.startNewSubPath (1.0f, 1.0f);
        path.lineTo (1.0f, h - 1.0f);
        path.quadraticTo (middle, (float) (2 * height / 3), w - 1.0f, h - 1.0f);
        path.lineTo (w - 1.0f, 1.0f);
        path.quadraticTo (middle, (float) (height / 3), 1.0f, 1.0f);
        return path;
    }

    std::vector<juce::Rectangle<float>> bars (const Notches& notches, int barsPerRow, float barWidth, float width, float height)
    {
        std::vector<juce::Rectangle<float>> rectangles;
        const float rowHeight = (float) ((int) height / 2);
        const float halfWidth = barWidth * 0.5f * width * 0.0022f;
        for (size_t row = 0; row < 2; ++row)
        {
            // Level 24 gives a narrowing of 1 and each further 25 levels multiply it by 10,
            // pulling the bars closer to the notch.
            const float narrowing = std::pow (10.0f, (notches.levels[row] - 24.0f) * 0.05f * 0.8f);
            for (int k = 0; k < barsPerRow; ++k)
            {
                // With three bars the offsets are -2/3, 0 and 2/3, so spreads are about -0.80, 0
                // and 0.80; atanh pushes the outer bars farther out.
                const float spread = barsPerRow == 1 ? 0.0f : std::atanh (((float) k - (float) (barsPerRow - 1) / 2.0f) * 2.0f / (float) barsPerRow);
                const float q = proportionOfNote (notches.notes[row] - 1.3f * spread / narrowing);
                // A negated range test, so a NaN position is skipped as well.
                if (! (q >= 0.0f && q <= 1.0f))
                    continue;
                rectangles.emplace_back (q * width - halfWidth, (float) row * rowHeight, 2.0f * halfWidth, rowHeight);
            }
        }
        return rectangles;
    }
}
