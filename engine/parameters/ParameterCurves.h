#pragma once

#include "engine/parameters/ParameterTypes.h"

// The curve pairs that map 0..1 to parameter units and back. Inputs are clamped first
// (0..1 or minimum..maximum); all arithmetic is single precision.
namespace ParameterCurves
{
    void squareFromNormalised (float minimum, float maximum, float* values, int count);
    void squareToNormalised (float minimum, float maximum, float* values, int count);
    void cubeFromNormalised (float minimum, float maximum, float* values, int count);
    void cubeToNormalised (float minimum, float maximum, float* values, int count);
    void rootFromNormalised (float minimum, float maximum, float* values, int count);
    void rootToNormalised (float minimum, float maximum, float* values, int count);
    // Frequencies spread evenly in note numbers between minimum and maximum (in Hz).
    void noteFromNormalised (float minimum, float maximum, float* values, int count);
    void noteToNormalised (float minimum, float maximum, float* values, int count);

    struct Pair
    {
        CurveFunction fromNormalised = nullptr;
        CurveFunction toNormalised = nullptr;
    };

    inline constexpr Pair square { squareFromNormalised, squareToNormalised };
    inline constexpr Pair cube { cubeFromNormalised, cubeToNormalised };
    inline constexpr Pair root { rootFromNormalised, rootToNormalised };
    inline constexpr Pair note { noteFromNormalised, noteToNormalised };
}
