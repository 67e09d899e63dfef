/*
 * Maps a table position to the frames around it and turns their blend into a path. select finds
 * the two frames, the blend fraction and the stack depth; point places one value at a column and
 * depth; addCurve walks the pointsPerFrame columns of both frames through point. In 3D the depth
 * stacks the curves vertically, and in 2D every curve is centred on the same line.
 */
#include "gui/extra/TableFrames.h"

#include <algorithm>
#include <cmath>

namespace TableFrames
{
    Selection select (int frames, float position) noexcept
    {
        // A frame count of zero or less acts as one frame, so the divisions below never divide by
        // zero.
        frames = std::max (1, frames);
        const float x = std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.0f;
        // Example with 5 frames at position 0.6: scaled 2.4, first 2, second 3, fraction 0.4,
        // depth 1 - 2.4 / 4 = 0.4. At position 1 both frames are 4, the fraction is 0 and the
        // depth is 0.
        const float scaled = (float) (frames - 1) * x;
        Selection selection;
        selection.first = std::min ((int) std::floor (scaled), frames - 1);
        selection.second = std::min ((int) std::ceil (scaled), frames - 1);
        selection.fraction = scaled - (float) selection.first;
        // A single frame has no stack to place it in, so it gets the middle depth and no division
        // by zero.
        selection.depth = frames == 1 ? 0.5f : 1.0f - scaled / (float) (frames - 1);
        return selection;
    }

    std::vector<float> stackPositions (int framesShown)
    {
        // Zero or one frame gives one curve at position 0, which avoids dividing by zero.
        if (framesShown <= 1)
            return { 0.0f };
        std::vector<float> positions;
        for (int i = 0; i < framesShown; ++i)
            positions.push_back ((float) i / (float) (framesShown - 1));
        return positions;
    }

    juce::Point<float> point (const Layout& layout, float column, float value, float depth) noexcept
    {
        float y;
        if (layout.threeD)
        {
            const auto d = (float) std::max (1, layout.framesShown);
            // Example with 5 frames at value 0: depth 1 gives y = 6 / 7, near the bottom, and
            // depth 0 gives y = 1 / 7, near the top; value 1 lifts the curve by 0.38 / 5 of the
            // height.
            y = (d * depth + 1.0f) / (d + 2.0f) - 0.38f * value / d;
        }
        else
        {
            // Value 1 lands at 5 % of the height and value -1 at 95 %.
            y = 0.5f - 0.45f * value;
        }
        return { layout.width * column, layout.height * y };
    }

    void addCurve (juce::Path& path, const std::vector<float>& samples, float position, const Layout& layout)
    {
        // Samples past the last whole frame are ignored; fewer than pointsPerFrame samples add
        // nothing.
        const int frames = (int) (samples.size() / (size_t) pointsPerFrame);
        if (frames == 0)
            return;
        const auto selection = select (frames, position);
        const float* first = samples.data() + (size_t) selection.first * pointsPerFrame;
        const float* second = samples.data() + (size_t) selection.second * pointsPerFrame;
        for (int j = 0; j < pointsPerFrame; ++j)
        {
            const float value = (1.0f - selection.fraction) * first[j] + selection.fraction * second[j];
            // Columns run j / pointsPerFrame, so the last point sits one column short of the right
            // edge.
            const auto p = point (layout, (float) j / (float) pointsPerFrame, value, selection.depth);
            if (j == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
    }
}
