#pragma once

#include "tools/render/MidiSource.h"

#include "plugin/IlvexProcessor.h"

#include <cstdint>
#include <functional>
#include <memory>

// Level and health of everything a render produced, gathered block by block.
struct RenderStats
{
    void add (const juce::AudioBuffer<float>& block) noexcept;

    double peakDecibels() const noexcept;
    double rmsDecibels() const noexcept;
    double seconds (double sampleRate) const noexcept { return (double) numFrames / sampleRate; }

    float peak = 0.0f;
    double sumOfSquares = 0.0;
    std::int64_t numFrames = 0;
    std::int64_t numSamples = 0;   // frames times channels
    bool allFinite = true;
};

// Plays the instrument's processor without a host, doing what a host does: it sets the bus
// layout, prepares the processor, calls processBlock with blocks of at most the prepared size
// under the callback lock, reports a playing transport and finally releases the resources.
class OfflineRenderer
{
public:
    using BlockSink = std::function<void (const juce::AudioBuffer<float>&)>;

    // Needs JUCE initialised (juce::ScopedJuceInitialiser_GUI).
    OfflineRenderer();
    ~OfflineRenderer();

    // A host parameter change in the parameter's own units, as a host makes it before playback.
    // Returns an error text, empty on success.
    juce::String setParameter (const juce::String& identifier, float value);

    // Applies a preset file's values through the processor's parameters. Returns an error text,
    // empty on success.
    juce::String loadPreset (const juce::File& file);

    // Prepares the processor, then renders settleSeconds of silence, unheard, so that parameter
    // changes made before it have reached their values. The engine's random source is seeded
    // last, so renders with the same seed are the same. Returns false when the processor refuses
    // the channel count.
    bool prepare (double sampleRate, int blockSize, int numChannels, std::uint32_t seed);

    static constexpr double settleSeconds = 0.05;

    // The tempo the transport reports; the position restarts at every prepare.
    void setTempo (double bpm) noexcept;

    // One host block of at most the prepared size; MIDI positions are inside the block.
    void processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi);

    // Plays the source from the start, then `tailSeconds` more, in blocks of the prepared size.
    // Each block goes to `sink` (may be empty) once rendered.
    RenderStats render (const MidiSource& source, double tailSeconds, const BlockSink& sink);

    void release();

    IlvexProcessor& getProcessor() noexcept { return *processor; }
    const ParameterList& getParameterList() const noexcept { return *processor->getKernel().getParameterList(); }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

private:
    class Transport;

    std::unique_ptr<IlvexProcessor> processor;
    std::unique_ptr<Transport> transport;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numChannels = 2;
    bool prepared = false;
};
