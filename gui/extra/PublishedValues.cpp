/*
 * Keeps a local copy of published display values and refreshes it from the bound reader. bind
 * sizes the copy, pull compares and stores each value, and both index reads give 0 outside the
 * copy.
 */
#include "gui/extra/PublishedValues.h"

#include <algorithm>

void PublishedValues::bind (juce::AudioProcessorValueTreeState& state, const ParameterBase* descriptor, int count)
{
    reader.bind (state, descriptor);
    // A negative count gives an empty copy, so pull then reads nothing.
    copy.assign ((size_t) std::max (0, count), 0.0f);
}

bool PublishedValues::pull()
{
    bool changed = false;
    for (size_t i = 0; i < copy.size(); ++i)
    {
        const float now = reader.read ((int) i);
        if (now != copy[i])
        {
            copy[i] = now;
            changed = true;
        }
    }
    return changed;
}

float PublishedValues::readLive (int index) const noexcept
{
    return index >= 0 && index < size() ? reader.read (index) : 0.0f;
}

float PublishedValues::operator[] (int index) const noexcept
{
    return index >= 0 && index < size() ? copy[(size_t) index] : 0.0f;
}
