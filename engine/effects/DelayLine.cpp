#include "engine/effects/DelayLine.h"

#include "engine/effects/CubicReaderSteps.h"
#include "engine/effects/EffectSets.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
    int ringLengthFor (double sampleRate, float maxDelayMs)
    {
        const int samples = std::max (1, (int) (sampleRate * (double) maxDelayMs * 0.001));
        return (samples + 3) / 4 * 4 + DelayLine::readOffset;
    }
}

DelayLine::DelayLine (float maxDelay)
    : maxDelayMs (maxDelay)
{
}

void DelayLine::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);

    const int length = ringLengthFor (newSampleRate, maxDelayMs);
    const auto channels = (std::size_t) std::max (newNumChannels, 0);

    cubicReader = cubicReaderFor (FmLaneKernel::InstructionSet::avx512);
    stretchReader = stretchReaderFor (FmLaneKernel::InstructionSet::avx512);
    rings.assign (channels, Ring {});
    readers.assign (channels, Reader {});
    for (auto& ring : rings)
    {
        ring.length = length;
        ring.storage.assign ((std::size_t) length + 4, 0.0f);
        ring.silentWrites = std::numeric_limits<std::int64_t>::max() / 2;
    }
}

void DelayLine::reset()
{
    for (auto& ring : rings)
    {
        std::fill (ring.storage.begin(), ring.storage.end(), 0.0f);
        ring.silentWrites = std::numeric_limits<std::int64_t>::max() / 2;
    }
}

bool DelayLine::holdsSilence (std::int64_t extraSamples) const noexcept
{
    return std::all_of (rings.begin(), rings.end(), [extraSamples] (const Ring& ring)
                        { return ring.silentWrites >= (std::int64_t) ring.length + extraSamples; });
}

void DelayLine::setMinimumDelay (float samples) noexcept
{
    minimumDelay = samples;
    for (auto& reader : readers)
        reader.tapDelay = std::numeric_limits<float>::quiet_NaN();
}

void DelayLine::setInterpolation (int mode) noexcept
{
    interpolation = mode;
}

namespace
{
    inline float limitDelay (float d, float shortest, float longest) noexcept
    {
        if (! (d >= shortest))
            d = shortest;
        return std::min (d, longest);
    }

}

std::size_t DelayLine::longestChunk() const noexcept
{
    return (std::size_t) std::max (0.0f, minimumDelay) + (std::size_t) readOffset;
}

std::size_t DelayLine::longestChunkAt (float shortestDelaySeconds) const noexcept
{
    // The reader limits each delay (limitDelay) and reads for sample i nothing newer than (whole
    // delay + 64 - i) samples before the call; the product and the limits keep the order of the
    // delays, so the shortest delay bounds them all.
    const float d = limitDelay (shortestDelaySeconds * (float) sampleRate, minimumDelay, longestDelay());
    return (std::size_t) std::max (0.0f, d) + (std::size_t) readOffset;
}

namespace
{
    // The weights lagrange gives s0 .. s3 at one fraction, worked out in doubles and rounded
    // once, so that a stretch at that fraction costs four products per sample.
    DelayLine::StretchWeights lagrangeWeights (float fraction) noexcept
    {
        const auto f = (double) fraction;
        const double fg = f * (1.0 - f) / 6.0;
        return { (float) (-fg * (2.0 - f)), (float) (1.0 - f - fg * (3.0 * f - 3.0)), (float) (f + 3.0 * f * fg),
                 (float) (-fg * (1.0 + f)) };
    }
}

// A stretch whose samples all lie at one fraction between neighbours, s0 at s[i]: a copy at a
// whole delay (where lagrange gives s1 itself), otherwise the weighted sum, which stays within
// an ulp or two of lagrange.
void DelayLine::interpolateStretch (const float* s, float* out, int count, float f) const noexcept
{
    if (f == 0.0f)
        VectorKit::copy (out, s - 1, count);
    else
        stretchReader (s, out, count, lagrangeWeights (f));
}

void DelayLine::readStretchPortable (const float* s, float* out, int count, const StretchWeights& w) noexcept
{
    weightedStretch (s, out, count, w);
}

DelayLine::StretchReader DelayLine::stretchReaderFor (FmLaneKernel::InstructionSet set) noexcept
{
    return ILVEX_WIDEST_EFFECT_UNIT (set, readStretchAvx512, readStretchAvx2, readStretchPortable);
}

void DelayLine::readDelayed (const float* delaySeconds, float* out, std::size_t channel, std::size_t count) noexcept
{
    if (count > 0)
        readDelayed (delaySeconds, out, channel, count, VectorKernels::allEqual (delaySeconds, count));
}

void DelayLine::readDelayed (const float* delaySeconds, float* out, std::size_t channel, std::size_t count, bool allEqual) noexcept
{
    if (count == 0)
        return;

    if (allEqual)
    {
        readHeldDelay (delaySeconds[0], out, channel, count);
        return;
    }

    if (interpolation == Interpolation::cubic)
        readCubic (delaySeconds, out, channel, count);
    else
        readLinear (delaySeconds, out, channel, count);
    advanceReader (channel, count);
}

void DelayLine::readHeldDelay (float delaySeconds, float* out, std::size_t channel, std::size_t count) noexcept
{
    if (interpolation == Interpolation::cubic && readSteadyCubic (delaySeconds, out, channel, count))
    {
        advanceReader (channel, count);
        return;
    }

    // The per-sample readers, with the delay in every sample of `out`.
    std::fill (out, out + count, delaySeconds);
    if (interpolation == Interpolation::cubic)
        readCubic (out, out, channel, count);
    else
        readLinear (out, out, channel, count);
    advanceReader (channel, count);
}

void DelayLine::advanceReader (std::size_t channel, std::size_t count) noexcept
{
    Reader& reader = readers[channel];
    reader.writePos = (int) (((std::int64_t) reader.writePos + (std::int64_t) count) % rings[channel].length);
}

DelayLine::SteadyStretch DelayLine::steadyStretch (float delaySeconds, std::size_t channel, std::size_t count) const noexcept
{
    const int n = rings[channel].length;
    const float d = limitDelay (delaySeconds * (float) sampleRate, minimumDelay, longestDelay());
    const int whole = (int) d;

    // Sample i reads around index base + i, moved up by N while below 4: two contiguous stretches.
    SteadyStretch stretch;
    stretch.fraction = d - (float) whole;
    stretch.base = readers[channel].writePos - readOffset - whole;
    stretch.wrapped = std::clamp (4 - stretch.base, 0, (int) count);
    stretch.inside = (stretch.wrapped == 0 || stretch.base + n >= 3)
                     && (stretch.wrapped == (int) count || stretch.base + (int) count - 1 <= n + 3);
    return stretch;
}

bool DelayLine::readSteadyCubic (float delaySeconds, float* out, std::size_t channel, std::size_t count) const noexcept
{
    const SteadyStretch stretch = steadyStretch (delaySeconds, channel, count);
    if (! stretch.inside)
        return false;

    const float* s = rings[channel].storage.data();
    const int n = rings[channel].length;
    interpolateStretch (s + stretch.base + n, out, stretch.wrapped, stretch.fraction);
    interpolateStretch (s + stretch.base + stretch.wrapped, out + stretch.wrapped, (int) count - stretch.wrapped, stretch.fraction);
    return true;
}

const float* DelayLine::readHeld (float delaySeconds, float* spare, std::size_t channel, std::size_t count) noexcept
{
    if (interpolation == Interpolation::cubic && count > 0)
    {
        // At a whole delay the cubic reader gives s1 itself: the block is the stretch before s0,
        // readOffset + 1 + the delay behind the next write. Handed out only where the next
        // `count` writes cannot reach it, so the owner may write its block while reading.
        const SteadyStretch stretch = steadyStretch (delaySeconds, channel, count);
        const int behind = readers[channel].writePos - stretch.base + 1;
        const bool clear = behind >= (int) count && behind + (int) count <= rings[channel].length;
        if (clear && stretch.inside && stretch.fraction == 0.0f && (stretch.wrapped == 0 || stretch.wrapped == (int) count))
        {
            const float* block = rings[channel].storage.data() + stretch.base - 1 + (stretch.wrapped == 0 ? 0 : rings[channel].length);
            advanceReader (channel, count);
            return block;
        }
    }
    readHeldDelay (delaySeconds, spare, channel, count);
    return spare;
}

void DelayLine::readCubic (const float* delaySeconds, float* out, std::size_t channel, std::size_t count) noexcept
{
    const Ring& ring = rings[channel];
    cubicReader ({ ring.storage.data(), ring.length, (float) sampleRate, minimumDelay, longestDelay(), readers[channel].writePos,
                   delaySeconds, out, count, stage.positions, stage.fractions });
}

void DelayLine::readCubicPortable (const CubicRead& read) noexcept
{
    using Floats = xsimd::make_sized_batch_t<float, 4>;
    using Ints = xsimd::make_sized_batch_t<std::int32_t, 4>;
    // Each sample's four neighbours in one load, turned so that the four samples' neighbours lie
    // side by side.
    readCubicBatches<Floats, Ints> (read, [] (const float* s, const std::int32_t* at, Floats& r0, Floats& r1, Floats& r2, Floats& r3) {
        r0 = Floats::load_unaligned (s + at[0] - 3);
        r1 = Floats::load_unaligned (s + at[1] - 3);
        r2 = Floats::load_unaligned (s + at[2] - 3);
        r3 = Floats::load_unaligned (s + at[3] - 3);
        VectorKernels::transpose (r0, r1, r2, r3);
    });
}

DelayLine::CubicReader DelayLine::cubicReaderFor (FmLaneKernel::InstructionSet set) noexcept
{
    return ILVEX_WIDEST_EFFECT_UNIT (set, readCubicAvx512, readCubicAvx2, readCubicPortable);
}

void DelayLine::readLinear (const float* delaySeconds, float* out, std::size_t channel, std::size_t count) const noexcept
{
    const float* s = rings[channel].storage.data();
    const int n = rings[channel].length;
    const int lastIndex = n + 3;
    const auto rate = (float) sampleRate;
    const float longest = longestDelay();
    const int writePos = readers[channel].writePos;

    for (std::size_t i = 0; i < count; ++i)
    {
        const float d = limitDelay (delaySeconds[i] * rate, minimumDelay, longest);
        double p = (double) (writePos + (int) i - readOffset) - (double) d;
        // The mirror makes indices 0 .. 3 readable; below 3 the right neighbour would be
        // missing after the move, so only those positions go up by N.
        if (p < 3.0)
            p += n;
        p = std::clamp (p, 0.0, (double) lastIndex);
        const int k = std::min ((int) p, lastIndex - 1);
        const double f = p - (double) k;
        out[i] = (float) ((double) s[k] * (1.0 - f) + f * (double) s[k + 1]);
    }
}

const float* DelayLine::readTap (float delaySamples, float* spare, std::size_t channel, std::size_t count) noexcept
{
    const Ring& ring = rings[channel];
    Reader& reader = readers[channel];
    const float* s = ring.storage.data();
    const int n = ring.length;

    // Where the cubic reader takes s1 for the first sample, as a fraction of zero would have it;
    // a delay that holds keeps the whole sample worked out when it was first asked for.
    if (! (delaySamples == reader.tapDelay))
    {
        reader.tapWhole = (int) std::lround (limitDelay (delaySamples, minimumDelay, longestDelay()));
        reader.tapDelay = delaySamples;
    }
    const int whole = reader.tapWhole;
    // Indices below 4 mirror the top of the ring, which runs from 4 to N + 3 and wraps to 4.
    int start = reader.writePos - readOffset - whole - 1;
    if (start < 4)
        start += n;
    reader.writePos = (int) (((std::int64_t) reader.writePos + (std::int64_t) count) % n);

    const int first = std::min (n + 4 - start, (int) count);
    if (first == (int) count)
        return s + start;

    float* out = spare;
    VectorKit::copy (out, s + start, first);
    out += first;
    for (auto remaining = (int) count - first; remaining > 0;)
    {
        const int piece = std::min (n, remaining);
        VectorKit::copy (out, s + 4, piece);
        out += piece;
        remaining -= piece;
    }
    return spare;
}

void DelayLine::prefetchHeld (float delaySeconds, std::size_t channel, std::size_t count) const noexcept
{
    const SteadyStretch stretch = steadyStretch (delaySeconds, channel, count);
    if (! stretch.inside || count == 0)
        return;
    // Sample i reads s[base + i - 3] .. s[base + i] (moved up by N for the first `wrapped`).
    constexpr int floatsPerLine = 16;
    const float* s = rings[channel].storage.data();
    const auto fetch = [s] (int from, int to) {
        for (int p = from; p < to; p += floatsPerLine)
            __builtin_prefetch (s + p);
        if (from < to)
            __builtin_prefetch (s + to - 1);
    };
    const int n = rings[channel].length;
    fetch (stretch.base + n - 3, stretch.base + n + stretch.wrapped);
    fetch (stretch.base + stretch.wrapped - 3, stretch.base + (int) count);
}

void DelayLine::writeBlock (const float* block, std::size_t count, std::size_t channel) noexcept
{
    Ring& ring = rings[channel];
    float* s = ring.storage.data();
    const int end = ring.length + 4;
    int w = ring.writeIndex;
    auto remaining = (int) count;

    noteLevel (ring, block, count);
    while (remaining > 0)
    {
        if (w >= end)
            w = 4;
        const int piece = std::min (end - w, remaining);
        VectorKit::copy (s + w, block, piece);
        block += piece;
        remaining -= piece;
        w += piece;
    }

    ring.writeIndex = w;
    // Any write may have reached the top four ring slots, so the mirror is refreshed every time
    // (four floats: inline, not a library call per write).
    std::copy_n (s + ring.length, 4, s);
}

float* DelayLine::nextWrite (std::size_t count, std::size_t channel) noexcept
{
    Ring& ring = rings[channel];
    const int w = ring.writeIndex >= ring.length + 4 ? 4 : ring.writeIndex;
    return w + (int) count <= ring.length + 4 ? ring.storage.data() + w : nullptr;
}

void DelayLine::finishWrite (std::size_t count, std::size_t channel) noexcept
{
    Ring& ring = rings[channel];
    float* s = ring.storage.data();
    const int w = ring.writeIndex >= ring.length + 4 ? 4 : ring.writeIndex;
    noteLevel (ring, s + w, count);
    ring.writeIndex = w + (int) count;
    std::copy_n (s + ring.length, 4, s);
}

void DelayLine::noteLevel (Ring& ring, const float* block, std::size_t count) noexcept
{
    if (VectorKernels::anyAbsAtLeast (block, count, silenceLevel))
        ring.silentWrites = 0;
    else if (ring.silentWrites < std::numeric_limits<std::int64_t>::max() / 2)
        ring.silentWrites += (std::int64_t) count;
}

void DelayLine::processFeedback (float*, std::size_t, std::size_t, std::size_t)
{
}

void DelayLine::process (float* data, std::size_t count, std::size_t channel, const DelayLineParameters& parameters)
{
    const std::size_t chunkLength = std::max<std::size_t> (1, std::min<std::size_t> (maxBlockSize, count));

    for (std::size_t offset = 0; offset < count; offset += chunkLength)
    {
        const std::size_t m = std::min (chunkLength, count - offset);
        const int mi = (int) m;
        float* times = work.get() + offset;
        float* out = delayed.get() + offset;

        if (parameters.delayTime.useBuffer && parameters.delayTime.buffer != nullptr)
            VectorKit::multiplyConstant (times, parameters.delayTime.buffer + offset, 0.001f, mi);
        else
            VectorKit::fill (times, parameters.delayTime.value * 0.001f, mi);
        readDelayed (times, out, channel, m);

        // The times are spent; the same stretch of `work` now carries the block to write.
        float* toWrite = times;
        VectorKit::copy (toWrite, out, mi);
        processFeedback (toWrite, m, channel, offset);
        if (parameters.feedback.useBuffer && parameters.feedback.buffer != nullptr)
            VectorKit::multiply (toWrite, toWrite, parameters.feedback.buffer + offset, mi);
        else
            VectorKit::multiplyConstant (toWrite, toWrite, parameters.feedback.value, mi);
        VectorKit::add (toWrite, toWrite, data + offset, mi);
        writeBlock (toWrite, m, channel);
    }

    VectorKit::copy (data, delayed.get(), (int) count);
}
