/*
 * Converts between decibels and scale proportions and applies a drag as offsets. begin records
 * where each moved threshold stood at the press, and valuesAt adds the mouse's travel since the
 * press to each start. A threshold keeps its distance from the pointer instead of jumping to it.
 */
#include "gui/extra/ThresholdDrag.h"

#include <algorithm>
#include <cmath>

float ThresholdDrag::proportionOf (float decibels) noexcept
{
    // Example: -30 dB gives 0.5.
    return std::clamp ((decibels + range) / range, 0.0f, 1.0f);
}

float ThresholdDrag::proportionAt (float y, float height) noexcept
{
    return height > 0.0f ? 1.0f - y / height : 0.0f;
}

float ThresholdDrag::levelAt (float y, float height) noexcept
{
    // Example: proportion 0.25 gives -45 dB.
    return std::clamp (range * proportionAt (y, height) - range, -range, 0.0f);
}

ThresholdDrag::Target ThresholdDrag::targetAt (float level, Thresholds thresholds) noexcept
{
    constexpr float catchDistance = 3.0f;
    // The upper threshold is checked first, so a level within 3 dB of both picks the upper one.
    if (level > thresholds.upper || std::abs (level - thresholds.upper) < catchDistance)
        return Target::upper;
    if (level < thresholds.lower || std::abs (level - thresholds.lower) < catchDistance)
        return Target::lower;
    return Target::both;
}

void ThresholdDrag::begin (Target target, float proportion, Thresholds current)
{
    entries.clear();
    pressProportion = proportion;
    if (target != Target::lower)
        entries.push_back ({ true, proportionOf (current.upper) });
    if (target != Target::upper)
        entries.push_back ({ false, proportionOf (current.lower) });
}

ThresholdDrag::Thresholds ThresholdDrag::valuesAt (float proportion, Thresholds current) const
{
    for (const auto& entry : entries)
    {
        // Example: press at 0.5, upper start 0.8 (-12 dB), mouse at 0.6: 0.9 on the scale, so -6
        // dB.
        const float value = std::clamp (range * (proportion - pressProportion + entry.start) - range, -range, 0.0f);
        if (entry.upper)
        {
            current.upper = value;
            // A threshold pushed past the other carries it along; the other entry, if any, then
            // sets its own value.
            current.lower = std::min (current.lower, value);
        }
        else
        {
            current.lower = value;
            current.upper = std::max (current.upper, value);
        }
    }
    return current;
}
