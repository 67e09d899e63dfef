#include "engine/blocks/PeakMeter.h"

#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

void PeakMeter::process (float* data, std::size_t count, std::size_t channel, const ProcessBlockParameters&)
{
    if (count == 0)
        return;

    // Only the last windowLength samples stay in view.
    const float* newest = data + (count > windowLength ? count - windowLength : 0);
    count = std::min (count, windowLength);
    float* ring = history[channel];
    float* peaks = segmentPeaks[channel];
    std::size_t& at = position[channel];

    for (std::size_t done = 0; done < count;)
    {
        const auto n = std::min (count - done, windowLength - at);
        VectorKit::copy (ring + at, newest + done, (int) n);
        for (std::size_t s = at / segmentLength; s * segmentLength < at + n; ++s)
            peaks[s] = VectorKit::maxAbs (ring + s * segmentLength, (int) segmentLength);
        at = (at + n) % windowLength;
        done += n;
    }

    const float peak = *std::max_element (peaks, peaks + segmentCount);
    float level = 20.0f * std::log10 (std::max (peak, 0.000001f));

    if (offsetAndFloor)
        level = std::max (level + 100.0f, 0.0f);

    levels[channel] = level;
}
