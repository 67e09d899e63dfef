#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Every user action on a control reaches its host parameter through here: one undo
// transaction per action, a change gesture around the new value so hosts can record it, and
// nothing at all for a value that is not a number or that the parameter already has.
namespace HostParameterAssignment
{
    // Assigns a value in the parameter's own units. Returns whether the parameter changed.
    bool assign (juce::RangedAudioParameter&, float plainValue, juce::UndoManager*);
    // The same inside the transaction the caller opened (the steps of one drag).
    bool assignWithinTransaction (juce::RangedAudioParameter&, float plainValue);
}
