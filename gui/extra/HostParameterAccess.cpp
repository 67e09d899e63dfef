/*
 * Thin wrappers that turn null states, descriptors and parameters into null, false or fallback
 * results. They hold proportions and plain values within the parameter's legal range before JUCE's
 * range conversions, and pass the writes on to HostParameterAssignment.
 */
#include "gui/extra/HostParameterAccess.h"

#include "gui/toolkit/HostParameterAssignment.h"

#include <cmath>

namespace HostParameterAccess
{
    juce::RangedAudioParameter* find (juce::AudioProcessorValueTreeState* state, const ParameterBase* descriptor)
    {
        if (descriptor == nullptr)
            return nullptr;
        // The descriptor's name serves as the host parameter identifier.
        return find (state, juce::String (descriptor->name));
    }

    juce::RangedAudioParameter* find (juce::AudioProcessorValueTreeState* state, const juce::String& identifier)
    {
        // An empty identifier or a missing state short-circuits to null without asking the state.
        return state != nullptr && identifier.isNotEmpty() ? state->getParameter (identifier) : nullptr;
    }

    float plainValue (const juce::RangedAudioParameter* parameter, float fallback)
    {
        return HostParameterAssignment::plainValue (parameter, fallback);
    }

    float valueAtProportion (const juce::RangedAudioParameter& parameter, float proportion)
    {
        // A non-finite proportion becomes 0 and any other is clamped, so NaN gives the range start
        // and 1.5 gives its end.
        return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, std::isfinite (proportion) ? proportion : 0.0f));
    }

    float proportionOf (const juce::RangedAudioParameter& parameter, float plain)
    {
        // Snapping first places an out-of-range plain value on the nearest legal value before
        // conversion; a non-finite result becomes 0.
        const float proportion = parameter.convertTo0to1 (parameter.getNormalisableRange().snapToLegalValue (plain));
        return std::isfinite (proportion) ? juce::jlimit (0.0f, 1.0f, proportion) : 0.0f;
    }

    void beginAction (juce::AudioProcessorValueTreeState* state)
    {
        // Without an undo manager no transaction opens, and later writes are simply not grouped.
        if (state != nullptr && state->undoManager != nullptr)
            state->undoManager->beginNewTransaction();
    }

    bool assign (juce::AudioProcessorValueTreeState* state, juce::RangedAudioParameter* parameter, float plain)
    {
        if (parameter == nullptr)
            return false;
        // The undo manager is passed on only when there is a state to take it from.
        return HostParameterAssignment::assign (*parameter, plain, state != nullptr ? state->undoManager : nullptr);
    }

    bool assignWithinAction (juce::RangedAudioParameter* parameter, float plain, DragGesture& drag)
    {
        // A null parameter returns false before the drag's gesture is touched.
        return parameter != nullptr && HostParameterAssignment::assignWithinTransaction (*parameter, plain, drag);
    }
}
