/*
 * Curve pairs that convert buffers in place between 0..1 and a parameter's units, each step a
 * VectorKit call over the whole buffer. Every fromNormalised clamps to 0..1, shapes, then scales
 * by maximum minus minimum and offsets by minimum; its toNormalised partner clamps to the bounds
 * and undoes those steps in reverse order. The note pair shapes in note numbers via
 * frequencyToNote.
 */
#include "engine/parameters/ParameterCurves.h"

#include "engine/core/NoteConversion.h"
#include "engine/vector/VectorKit.h"

namespace ParameterCurves
{
    namespace
    {
        // Converts each value on its own with frequencyToNote.
        void frequenciesToNotes (float* values, int count)
        {
            for (int i = 0; i < count; ++i)
                values[i] = frequencyToNote (values[i]);
        }
    }

    // On 0..100, 0.5 squares to 0.25 and lands on 25; squareToNormalised takes 25 back through
    // 0.25 to 0.5.
    void squareFromNormalised (float minimum, float maximum, float* values, int count)
    {
        VectorKit::clamp (values, values, 0.0f, 1.0f, count);
        VectorKit::square (values, values, count);
        VectorKit::multiplyConstant (values, values, maximum - minimum, count);
        VectorKit::addConstant (values, values, minimum, count);
    }

    // Assumes maximum differs from minimum, since the span is the divisor here and in every other
    // toNormalised.
    void squareToNormalised (float minimum, float maximum, float* values, int count)
    {
        VectorKit::clamp (values, values, minimum, maximum, count);
        VectorKit::subtractConstant (values, values, minimum, count);
        VectorKit::divideConstant (values, values, maximum - minimum, count);
        VectorKit::sqrt (values, values, count);
    }

    void cubeFromNormalised (float minimum, float maximum, float* values, int count)
    {
        VectorKit::clamp (values, values, 0.0f, 1.0f, count);
        VectorKit::powConstant (values, values, 3.0f, count);
        VectorKit::multiplyConstant (values, values, maximum - minimum, count);
        VectorKit::addConstant (values, values, minimum, count);
    }

    void cubeToNormalised (float minimum, float maximum, float* values, int count)
    {
        VectorKit::clamp (values, values, minimum, maximum, count);
        VectorKit::subtractConstant (values, values, minimum, count);
        VectorKit::divideConstant (values, values, maximum - minimum, count);
        // The exponent is one third; the clamp keeps the base non-negative.
        VectorKit::powConstant (values, values, 0.33333334f, count);
    }

    // The mirror of square: on 0..100, 0.25 becomes 0.5 and lands on 50.
    void rootFromNormalised (float minimum, float maximum, float* values, int count)
    {
        VectorKit::clamp (values, values, 0.0f, 1.0f, count);
        VectorKit::sqrt (values, values, count);
        VectorKit::multiplyConstant (values, values, maximum - minimum, count);
        VectorKit::addConstant (values, values, minimum, count);
    }

    void rootToNormalised (float minimum, float maximum, float* values, int count)
    {
        VectorKit::clamp (values, values, minimum, maximum, count);
        VectorKit::subtractConstant (values, values, minimum, count);
        VectorKit::divideConstant (values, values, maximum - minimum, count);
        VectorKit::square (values, values, count);
    }

    void noteFromNormalised (float minimum, float maximum, float* values, int count)
    {
        // The bounds become note numbers on every call; equal normalised steps then give equal
        // steps in note number rather than in Hz.
        const float lowNote = frequencyToNote (minimum);
        const float highNote = frequencyToNote (maximum);
        VectorKit::clamp (values, values, 0.0f, 1.0f, count);
        VectorKit::multiplyConstant (values, values, highNote - lowNote, count);
        VectorKit::addConstant (values, values, lowNote, count);
        // From here the scaled exponential turns the note numbers back into frequencies in Hz, as
        // the header states.
        VectorKit::multiplyConstant (values, values, 0.057762265f, count);
        VectorKit::exp (values, values, count);
        VectorKit::multiplyConstant (values, values, 8.175799f, count);
    }

    void noteToNormalised (float minimum, float maximum, float* values, int count)
    {
        const float lowNote = frequencyToNote (minimum);
        const float highNote = frequencyToNote (maximum);
        // Clamping happens in Hz, before conversion to notes.
        VectorKit::clamp (values, values, minimum, maximum, count);
        frequenciesToNotes (values, count);
        VectorKit::subtractConstant (values, values, lowNote, count);
        VectorKit::divideConstant (values, values, highNote - lowNote, count);
    }
}
