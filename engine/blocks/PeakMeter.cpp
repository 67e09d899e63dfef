/*
 * Meters each channel's peak over its last windowLength samples, kept as a ring cut into segments
 * with one stored peak each. A block rescans only the segments it wrote, and the level is the
 * largest segment peak. process copies samples into the ring; scaleAndProcess scales them in place
 * through the pass chooseSet picked, writing the same values into the ring and peaking them. Both
 * finish with updateLevel, which takes a logarithm only when the peak changes.
 */
#include "engine/blocks/PeakMeter.h"

#include "engine/blocks/PeakMeterBatches.h"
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
        // A run stops at the ring's end: at 1000 with 100 samples, 24 are written, then 76 from
        // position 0.
        const auto n = std::min (count - done, windowLength - at);
        VectorKit::copy (ring + at, newest + done, (int) n);
        // Each segment the run touches is rescanned whole, older samples included; at 1000 with 24
        // samples, only segment 15 (960 to 1023).
        for (std::size_t s = at / segmentLength; s * segmentLength < at + n; ++s)
            peaks[s] = VectorKit::maxAbs (ring + s * segmentLength, (int) segmentLength);
        at = (at + n) % windowLength;
        done += n;
    }

    updateLevel (channel);
}

bool PeakMeter::scaleAndProcess (float* data, std::size_t count, std::size_t channel, float first, float second) noexcept
{
    if (count == 0)
        return false;

    // Samples older than the window are scaled but not kept: the first segment's place in the
    // ring takes them first, and the samples in view overwrite it.
    const std::size_t older = count > windowLength ? count - windowLength : 0;
    bool fault = false;
    float unused = 0.0f;
    for (std::size_t done = 0; done < older; done += segmentLength)
        scaleAndPeak (data + done, history[channel], first, second, std::min (older - done, segmentLength), 1, &unused, fault);
    data += older;
    count -= older;

    float* ring = history[channel];
    float* peaks = segmentPeaks[channel];
    std::size_t& at = position[channel];

    for (std::size_t done = 0; done < count;)
    {
        const auto end = at + std::min (count - done, windowLength - at);
        for (std::size_t from = at; from < end;)
        {
            const std::size_t s = from / segmentLength;
            // Segments written whole peak at what was written: one pass over all of them.
            if (const std::size_t whole = (end - from) / segmentLength; from == s * segmentLength && whole > 0)
            {
                scaleAndPeak (data + done + (from - at), ring + from, first, second, segmentLength, whole, peaks + s, fault);
                from += whole * segmentLength;
                continue;
            }
            // One written in part keeps older samples.
            const std::size_t to = std::min ((s + 1) * segmentLength, end);
            scaleAndPeak (data + done + (from - at), ring + from, first, second, to - from, 1, &unused, fault);
            // The pass peaked only the written part, so the whole segment is rescanned.
            peaks[s] = VectorKit::maxAbs (ring + s * segmentLength, (int) segmentLength);
            from = to;
        }
        done += end - at;
        at = end % windowLength;
    }

    updateLevel (channel);
    return fault;
}

void PeakMeter::updateLevel (std::size_t channel) noexcept
{
    const float* peaks = segmentPeaks[channel];
    const float peak = *std::max_element (peaks, peaks + segmentCount);
    // levelPeaks starts as NaN, which equals nothing, so the first update always computes the dB.
    if (! (peak == levelPeaks[channel]))
    {
        levelPeaks[channel] = peak;
        // The 1e-6 floor makes silence -120 dB; a peak of 0.5 gives about -6.02 dB.
        peakDecibels[channel] = 20.0f * std::log10 (std::max (peak, 0.000001f));
    }
    float level = peakDecibels[channel];

    if (offsetAndFloor)
        level = std::max (level + 100.0f, 0.0f);

    levels[channel] = level;
}

void PeakMeter::scaleAndPeakPortable (float* data, float* copy, float first, float second, std::size_t count,
                                      std::size_t pieces, float* peaks, bool& fault) noexcept
{
    ScaleAndPeakBatches<xsimd::default_arch>::runPieces (data, copy, first, second, count, pieces, peaks, fault);
}

FmLaneKernel::InstructionSet PeakMeter::chooseSet (FmLaneKernel::InstructionSet widest) noexcept
{
    using Set = FmLaneKernel::InstructionSet;
    // Portable is set first, so it stays when no wider set is built or runnable; AVX-512 is tried
    // before AVX2, each only when `widest` allows it.
    scaleAndPeak = scaleAndPeakPortable;
#if defined(ILVEX_WIDE_LANES)
    if (widest >= Set::avx512 && FmLaneKernel::isAvailable (Set::avx512))
    {
        scaleAndPeak = scaleAndPeakAvx512;
        return Set::avx512;
    }
    if (widest >= Set::avx2 && FmLaneKernel::isAvailable (Set::avx2))
    {
        scaleAndPeak = scaleAndPeakAvx2;
        return Set::avx2;
    }
#else
    (void) widest;
#endif
    return Set::portable;
}
