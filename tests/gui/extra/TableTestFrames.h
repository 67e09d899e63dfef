#pragma once

#include "gui/extra/TableFrames.h"

#include <cmath>
#include <vector>

// Tables for the table views' tests.
namespace TableTestFrames
{
    // Frame i holds the constant values[i].
    inline std::vector<float> constant (const std::vector<float>& values)
    {
        std::vector<float> samples;
        for (float v : values)
            samples.insert (samples.end(), TableFrames::pointsPerFrame, v);
        return samples;
    }

    // Curves from a gentle slope to a hard bend, one per frame.
    inline std::vector<float> shaped (int frames)
    {
        constexpr int n = TableFrames::pointsPerFrame;
        std::vector<float> samples;
        for (int f = 0; f < frames; ++f)
            for (int j = 0; j < n; ++j)
            {
                const float x = 2.0f * (float) j / (float) n - 1.0f;
                const float drive = 0.5f + 1.5f * (float) f;
                samples.push_back (std::tanh (drive * x) / std::tanh (drive));
            }
        return samples;
    }
}
