#pragma once

#include "gui/toolkit/DragGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Every user action on a control reaches its host parameter through here: one undo
// transaction per action, one change gesture per parameter it changes so hosts can record it
// (around a single write, or from a drag's first change to its release), and nothing at all
// for a value that is not a number or that the parameter already has.
namespace HostParameterAssignment
{
    // The parameter's value in its own units; the fallback when there is no parameter.
    float plainValue (const juce::RangedAudioParameter*, float fallback = 0.0f);
    // Assigns a value in the parameter's own units. Returns whether the parameter changed.
    bool assign (juce::RangedAudioParameter&, float plainValue, juce::UndoManager*);
    // The same inside the transaction the caller opened (the steps of one drag), inside the
    // drag's gesture for the parameter; a gesture of its own when no drag is under way.
    bool assignWithinTransaction (juce::RangedAudioParameter&, float plainValue, DragGesture&);
}
