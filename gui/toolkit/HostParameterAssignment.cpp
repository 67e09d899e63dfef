/*
 * Turns plain values into normalised writes on host parameters. A value that is not finite, or
 * that converts to about the current normalised value, writes nothing and returns false. Outside a
 * drag, each write gets a gesture of its own. Inside a drag, the drag holds the gesture. Only
 * assign opens an undo transaction.
 */
#include "gui/toolkit/HostParameterAssignment.h"

#include <cmath>

namespace HostParameterAssignment
{
    float plainValue (const juce::RangedAudioParameter* parameter, float fallback)
    {
        // Converts the stored 0..1 value back into the parameter's range.
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : fallback;
    }

    namespace
    {
        // The normalised value to set, or nothing when the value is unusable or already set.
        std::optional<float> newNormalisedValue (const juce::RangedAudioParameter& parameter, float plainValue)
        {
            if (! std::isfinite (plainValue))
                return {};
            const float normalised = parameter.convertTo0to1 (plainValue);
            // Also rejects a conversion that yields a value that is not finite.
            if (! std::isfinite (normalised) || juce::approximatelyEqual (normalised, parameter.getValue()))
                return {};
            return normalised;
        }

        void set (juce::RangedAudioParameter& parameter, float normalised)
        {
            // A single write bracketed by its own gesture, so hosts record it as one touch.
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (normalised);
            parameter.endChangeGesture();
        }
    }

    bool assignWithinTransaction (juce::RangedAudioParameter& parameter, float plainValue, DragGesture& drag)
    {
        const auto normalised = newNormalisedValue (parameter, plainValue);
        if (! normalised)
            return false;
        // Inside a drag the gesture is already held, so only the value is written, and no
        // transaction is opened here.
        if (drag.holdGesture (parameter))
            parameter.setValueNotifyingHost (*normalised);
        else
            set (parameter, *normalised);
        return true;
    }

    bool assign (juce::RangedAudioParameter& parameter, float plainValue, juce::UndoManager* undoManager)
    {
        const auto normalised = newNormalisedValue (parameter, plainValue);
        if (! normalised)
            return false;
        // Each action starts its own undo transaction; with no undo manager the write simply
        // happens.
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();
        set (parameter, *normalised);
        return true;
    }
}
