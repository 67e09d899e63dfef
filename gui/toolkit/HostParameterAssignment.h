#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Every user action on a control reaches its host parameter through here: one undo
// transaction per action, a change gesture around the new value so hosts can record it, and
// nothing at all for a value that is not a number or that the parameter already has.
namespace HostParameterAssignment
{
    // The parameter's value in its own units; the fallback when there is no parameter.
    float plainValue (const juce::RangedAudioParameter*, float fallback = 0.0f);
    // Assigns a value in the parameter's own units. Returns whether the parameter changed.
    bool assign (juce::RangedAudioParameter&, float plainValue, juce::UndoManager*);
    // The same inside the transaction the caller opened (the steps of one drag).
    bool assignWithinTransaction (juce::RangedAudioParameter&, float plainValue);
}
