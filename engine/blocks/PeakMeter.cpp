#include "engine/blocks/PeakMeter.h"

#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

void PeakMeter::process (float* data, std::size_t count, std::size_t channel, const ProcessBlockParameters&)
{
    float* h = history[channel];

    for (std::size_t start = 0; start < count; start += windowLength)
    {
        const auto n = std::min (windowLength, count - start);

        // Newest samples at the front; the oldest n drop off the end.
        VectorKit::copy (h + n, h, (int) (windowLength - n));
        VectorKit::copy (h, data + start, (int) n);

        const float peak = VectorKit::maxAbs (h, (int) windowLength);
        float level = 20.0f * std::log10 (std::max (peak, 0.000001f));

        if (offsetAndFloor)
            level = std::max (level + 100.0f, 0.0f);

        levels[channel] = level;
    }
}
