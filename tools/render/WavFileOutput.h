#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Writes audio block by block into a WAV file: into a temporary file beside the target, which
// replaces the target only when every write succeeded.
class WavFileOutput
{
public:
    WavFileOutput() = default;
    ~WavFileOutput();

    // 24-bit integer or 32-bit float samples. Returns an error text, empty on success.
    juce::String open (const juce::File& target, double sampleRate, int numChannels, bool floatSamples);
    void write (const juce::AudioBuffer<float>& block);
    // Completes the file and moves it into place. Returns an error text, empty on success.
    juce::String finish();

private:
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool failed = false;
};
