#pragma once

#include "engine/parameters/Parameter.h"

#include <juce_core/juce_core.h>

// One value the value-entry overlay edits: the parameter, or a range and conversions of the
// caller's own (custom mapping) between the parameter's plain value and the number shown.
struct ControlEditorEntry
{
    // Converts *value in place between the parameter's plain value and the shown number.
    // The last argument is always true.
    using Conversion = void (*) (float minimum, float maximum, float* value, bool);

    ControlEditorEntry (juce::String nameToUse, Parameter* parameterToUse)
        : name (std::move (nameToUse)), parameter (parameterToUse)
    {
    }

    ControlEditorEntry (juce::String nameToUse, Parameter* parameterToUse, float defaultValueToUse,
                        juce::String unitToUse, float minimumToUse, float maximumToUse,
                        Conversion fromText, Conversion toText, void* contextToUse = nullptr)
        : name (std::move (nameToUse)), parameter (parameterToUse), hasCustomMapping (true),
          defaultValue (defaultValueToUse), unit (std::move (unitToUse)), minimum (minimumToUse),
          maximum (maximumToUse), valueFromText (fromText), valueToText (toText), context (contextToUse)
    {
    }

    juce::String name;
    Parameter* parameter = nullptr;
    bool hasCustomMapping = false;
    float defaultValue = 0.0f;
    juce::String unit;
    float minimum = 0.0f;
    float maximum = 0.0f;
    Conversion valueFromText = nullptr;
    Conversion valueToText = nullptr;
    // Handed on untouched, for callers whose conversions need their own state.
    void* context = nullptr;
};
