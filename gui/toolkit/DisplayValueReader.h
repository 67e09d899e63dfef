#pragma once

#include "engine/kernel/DSPKernel.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Reads the value and flag the engine publishes for one parameter, through the kernel's
// atomic, bounds-checked readers. It keeps the parameter's id, never a pointer into engine
// memory, and never writes there.
class DisplayValueReader
{
public:
    // Finds the kernel behind the state's processor; unbound when there is none or when the
    // parameter publishes nothing.
    void bind (juce::AudioProcessorValueTreeState&, const ParameterBase*);

    bool isBound() const noexcept { return kernel != nullptr; }
    float read (int index = 0) const noexcept { return kernel != nullptr ? kernel->readDisplayValue (id, index) : 0.0f; }
    bool flag() const noexcept { return kernel != nullptr && kernel->readDisplayFlag (id); }

private:
    const DSPKernel* kernel = nullptr;
    int id = -1;
};
