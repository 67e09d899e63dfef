#pragma once

#include <string>

// How a parameter's value is shown as text.
namespace ParameterKind
{
    enum : int
    {
        Number = 0,
        Integer = 1,
        OnOff = 2,
        Percent = 3,
        Seconds = 4,
        Milliseconds = 5,
        Degrees = 6,
        Rate = 7,       // a frequency in Hz, shown as a period unless RateInHertz
        Hertz = 8,
        Decibels = 10
    };
}

// Bits of Parameter::flags.
namespace ParameterFlag
{
    enum : int
    {
        None = 0,
        Stepped = 0x2,          // no smoothing; applied at once through the discrete hook
        LinearHertz = 0x4,      // a Hertz parameter smoothed in Hz instead of note numbers
        DestinationIndex = 0x8, // selects a modulation destination
        RateInHertz = 0x10,     // a Rate parameter shown in Hz
        TextInPresets = 0x20,   // preset files store the value's text
        DisplayInUnits = 0x80,  // display value published in parameter units, not 0..1
        DisplayFlag = 0x100     // publishing the display value raises the display flag
    };
}

// Converts `count` values in place between parameter units and 0..1.
using CurveFunction = void (*) (float minimum, float maximum, float* values, int count);

// Text of a choice index, for parameters whose texts are computed.
using IndexTextFunction = std::string (*) (int index);
