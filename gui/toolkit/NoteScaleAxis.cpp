/*
 * Converts between frequencies and 0..1 axis positions by interpolating linearly in note numbers
 * between the axis bounds.
 */
#include "gui/toolkit/NoteScaleAxis.h"

#include "engine/core/NoteConversion.h"

float frequencyToNormalisedPosition (float frequency, const XYAxis& axis)
{
    const float low = frequencyToNote (axis.minimum);
    const float high = frequencyToNote (axis.maximum);
    // Bounds that are the same note would divide by zero, so they give 0.
    return high != low ? (frequencyToNote (frequency) - low) / (high - low) : 0.0f;
}

float frequencyFromNormalisedPosition (float position, const XYAxis& axis)
{
    const float low = frequencyToNote (axis.minimum);
    const float high = frequencyToNote (axis.maximum);
    return noteToFrequency (low + (high - low) * position);
}
