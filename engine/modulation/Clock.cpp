#include "engine/modulation/Clock.h"

#include "engine/vector/VectorKit.h"

#include <cmath>

void Clock::renderGate (float* output, int count, int sampleOffset)
{
    VectorKit::zero (output, count);

    if (synced)
        renderSynced (output, count, sampleOffset);
    else
        renderFree (output, count);
}

void Clock::moveOn (int count, int sampleOffset)
{
    if (synced)
        renderSynced (nullptr, count, sampleOffset);
    else
        renderFree (nullptr, count);
}

void Clock::followTransport (double newTempo, double beats, bool isPlaying) noexcept
{
    if (! playing && isPlaying)
        lastTick = -1;

    tempo = newTempo;
    position.moveTo (beats);
    playing = isPlaying;

    if (! playing)
        pending = false;
}

std::int32_t Clock::freePeriod() const noexcept
{
    return wholeSamples ((double) freeRateMs / 1000.0 * sampleRate);
}

std::int64_t Clock::ticksPerStep() const noexcept
{
    const double ticks = std::round ((double) ticksPerBeat / stepsPerBeat);
    return ticks >= 1.0 ? floorToIndex (ticks) : 1;
}

void Clock::renderFree (float* output, int count) noexcept
{
    const auto period = freePeriod();

    // The counter pulses at 0 and wraps once it reaches the period (">=": a period shortened
    // below the running count still wraps), so the samples from one wrap to the next are skipped.
    for (int i = 0; i < count;)
    {
        if (sampleCounter == 0 && output != nullptr)
            output[i] = 1.0f;
        const std::int32_t untilWrap = sampleCounter + 1 >= period ? 1 : period - sampleCounter;
        if (untilWrap > count - i)
        {
            sampleCounter += count - i;
            return;
        }
        i += untilWrap;
        sampleCounter = 0;
    }
}

void Clock::renderSynced (float* output, int count, int sampleOffset) noexcept
{
    const auto ticksInStep = ticksPerStep();

    position.skip (sampleOffset);
    const std::int64_t start = position.elapsed;
    // The tick of sample i: the position after its advance.
    const auto tickAt = [this, start] (int i) {
        position.elapsed = start + i + 1;
        return position.indexAt ((double) ticksPerBeat, tempo, sampleRate);
    };
    // With a tempo above 0 the tick never falls within a block, so the samples that share the
    // tick of the one before them change nothing and are passed over: the next sample with
    // another tick is found by a search.
    const bool rising = tempo > 0.0 && std::isfinite (tempo) && sampleRate > 0.0 && ticksPerBeat >= 0;

    for (int i = 0; i < count;)
    {
        const auto tick = tickAt (i);
        if (tick != lastTick && tick % ticksInStep == 0)
            pending = true;
        lastTick = tick;

        if (pending)
        {
            pending = false;
            if (playing && output != nullptr)
                output[i] = 1.0f;
        }

        if (! rising || tickAt (count - 1) == tick)
        {
            i = rising ? count : i + 1;
            continue;
        }
        // The first sample with another tick lies in (same, next].
        int same = i, next = count - 1;
        while (next - same > 1)
        {
            const int middle = same + (next - same) / 2;
            (tickAt (middle) == tick ? same : next) = middle;
        }
        i = next;
    }
    position.elapsed = start + count;
}
