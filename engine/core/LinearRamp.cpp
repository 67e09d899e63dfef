/*
 * Keeps a ramp as a target, a per-sample step and the samples remaining, so the current value is
 * target + remaining * step. setTarget and startPublished work out the new step from that value.
 * renderChange then fills the buffer with the slide, or once the ramp is at rest with a constant
 * that later calls reuse.
 */
#include "engine/core/LinearRamp.h"

#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

LinearRamp::LinearRamp (float initialValue)
    : requested (initialValue), target (initialValue), buffer (new float[capacity]())
{
}

void LinearRamp::setTarget (float x, std::uint64_t length, bool round) noexcept
{
    requested.store (x, std::memory_order_relaxed);

    if (round)
        x = std::round (x);

    if (length == 0)
    {
        requested.store (x, std::memory_order_relaxed);
        bufferValid = false;
        step = 0.0f;
    }
    else
    {
        // The step starts from the value reached: at rest on 1 and heading for 0 over 4 samples,
        // step is 0.25, so the value still reads 0 + 4 * 0.25 = 1 now.
        step = ((float) remaining * step + target - x) / (float) length;
    }

    target = x;
    remaining = length;
}

void LinearRamp::publish (float x) noexcept
{
    requested.store (x, std::memory_order_relaxed);
    // Release after the store, so the acquire load in startIfChanged also sees this value.
    changeCounter.fetch_add (1, std::memory_order_release);
    if (publications != nullptr)
        publications->fetch_add (1, std::memory_order_release);
}

void LinearRamp::startPublished (std::uint64_t length) noexcept
{
    // Read before the value: a publish landing in between bumps the counter again and is picked up
    // on the next call.
    seenCounter = changeCounter.load (std::memory_order_acquire);
    const float next = requested.load (std::memory_order_relaxed);

    if (length == 0)
    {
        target = next;
        step = 0.0f;
        remaining = 0;
        bufferValid = false;
    }
    else
    {
        step = ((float) remaining * step + target - next) / (float) length;
        remaining = length;
        target = next;
    }
}

const float* LinearRamp::renderChange (std::uint64_t n, bool& changed) noexcept
{
    n = std::min (n, capacity);
    const int count = (int) n;

    if (remaining > 0)
    {
        const float start = target + (float) remaining * step;
        VectorKit::ramp (buffer.get(), start, -step, count);
        // Past the ramp's end the slide would overshoot the target; the clamp holds those samples
        // on it. With remaining 4, step 0.25 and n 8, the buffer reads 1, .75, .5, .25, 0, 0, 0,
        // 0.
        VectorKit::clamp (buffer.get(), buffer.get(), std::min (start, target), std::max (start, target), count);
        // `changed` is only ever set to true, never cleared, so the caller must reset it.
        changed = true;
        remaining = n < remaining ? remaining - n : 0;
        bufferValid = false;
    }
    else if (! bufferValid || lastLength != n)
    {
        VectorKit::fill (buffer.get(), target, count);
        bufferValid = true;
        lastLength = n;
        changed = true;
    }

    return buffer.get();
}
