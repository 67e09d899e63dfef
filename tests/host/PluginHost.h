/*
 * Wraps JUCE's VST3 format so tests scan the built bundle once, in the constructor, and create
 * instances from its first description; create returns nullptr when scanning found nothing.
 */
#pragma once

#include "HostPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built VST3 bundle the way a host does.
class PluginHost
{
public:
    PluginHost()
    {
        format.findAllTypesForFile (types, ILVEX_VST3_PATH);
    }

    const juce::PluginDescription* description() const
    {
        return types.isEmpty() ? nullptr : types.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 44100.0, int blockSize = 512)
    {
        if (description() == nullptr)
            return nullptr;
        juce::String error;
        return format.createInstanceFromDescription (*description(), sampleRate, blockSize, error);
    }

private:
    // Declared first, so JUCE is initialised before the format and the types list are built, and
    // shut down after both are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};
