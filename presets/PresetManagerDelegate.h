#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ParameterList;

// What the preset manager needs from its processor. Called on the message thread.
class PresetManagerDelegate
{
public:
    virtual ~PresetManagerDelegate() = default;

    // Replace the processor's parameter state with a loaded preset's.
    virtual void loadState (juce::ValueTree state) = 0;
    // Keep the favourites text in the settings store and save it.
    virtual void storeFavourites (juce::String text) = 0;
    // Read the favourites text back and, when it is not empty, pass it to loadFavourites.
    virtual void restoreFavourites() = 0;
    virtual ParameterList* getParameterList() = 0;
    // A copy of the processor's current parameter state.
    virtual juce::ValueTree copyState() = 0;
};
