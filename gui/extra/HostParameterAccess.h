#pragma once

#include "gui/toolkit/DragGesture.h"

#include "engine/parameters/Parameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

// How the control families reach their host parameters: look-ups that give null rather than
// failing, plain values in the parameter's own units, and writes through the toolkit's
// HostParameterAssignment (any juce::RangedAudioParameter: float, integer and on/off alike;
// a value the parameter already has, within approximate equality, or one that is not a number
// is skipped). Every user action is one undo transaction: a single write opens its own with
// assign; a drag opens one with beginAction at the press and writes each step with
// assignWithinAction, inside the drag's one change gesture per parameter (its DragGesture,
// started at the press and ended at the release).
namespace HostParameterAccess
{
    // The host parameter of a descriptor's identifier, or null without a state, a descriptor
    // or a parameter of that identifier.
    juce::RangedAudioParameter* find (juce::AudioProcessorValueTreeState*, const ParameterBase*);
    juce::RangedAudioParameter* find (juce::AudioProcessorValueTreeState*, const juce::String& identifier);

    // The parameter's value in its own units; the fallback without a parameter.
    float plainValue (const juce::RangedAudioParameter*, float fallback = 0.0f);
    // The value at a share of the range (held within 0..1), snapped as the parameter snaps.
    float valueAtProportion (const juce::RangedAudioParameter&, float proportion);
    // The share of the range a plain value stands at, held within 0..1.
    float proportionOf (const juce::RangedAudioParameter&, float plainValue);

    // Opens the undo transaction of one user action; nothing without a state or undo manager.
    void beginAction (juce::AudioProcessorValueTreeState*);
    // A single-write action in its own undo transaction. False when nothing changed or there is
    // no parameter.
    bool assign (juce::AudioProcessorValueTreeState*, juce::RangedAudioParameter*, float plainValue);
    // A write inside the action beginAction opened and inside the drag's gesture. False when
    // nothing changed or there is no parameter.
    bool assignWithinAction (juce::RangedAudioParameter*, float plainValue, DragGesture&);
}
