#include "engine/blocks/PeakMeter.h"

#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

void PeakMeter::process (float* data, std::size_t count, std::size_t channel, const ProcessBlockParameters&)
{
    float* h = history[channel].get();
    const auto window = (std::size_t) std::min<std::uint64_t> (windowLength, WorkBuffer::capacity);

    for (std::size_t start = 0; start < count; start += window)
    {
        const auto n = std::min (window, count - start);

        // Newest samples at the front; the oldest n drop off the end.
        VectorKit::copy (h + n, h, (int) (window - n));
        VectorKit::copy (h, data + start, (int) n);

        const float peak = VectorKit::maxAbs (h, (int) window);
        float level = 20.0f * std::log10 (std::max (peak, 0.000001f));

        if (offsetAndFloor)
            level = std::max (level + 100.0f, 0.0f);

        levels[channel] = level;
    }
}
