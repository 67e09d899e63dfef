#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Whatever plays or stores a sound dropped onto the sample view.
class SampleLoader
{
public:
    virtual ~SampleLoader() = default;
    // Whether the loader takes the sound the reader gives; the reader stays with the caller.
    virtual bool canLoad (const juce::AudioFormatReader&) = 0;
    // The loader takes the sound and the reader with it.
    virtual void load (std::unique_ptr<juce::AudioFormatReader>) = 0;
};
