#pragma once

#include "engine/kernel/DSPKernel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

class PresetManager;

// The juce::AudioProcessor that binds one DSP kernel to the host: host parameters made from
// the kernel's parameter list, parameter changes forwarded to the kernel, and each host block
// cut into sub-blocks at its note events and at every maxSubBlockSize samples from its start.
class PluginProcessor : public juce::AudioProcessor,
                        private juce::AudioProcessorValueTreeState::Listener,
                        private juce::Timer
{
public:
    // Host blocks are rendered in pieces of at most this many samples.
    static constexpr int maxSubBlockSize = DSPKernel::maxBlockSize;

    // `productIdentifier`: a short fixed name of the product, which the editor's update page
    // address ends with.
    PluginProcessor (std::unique_ptr<DSPKernel> kernel, const BusesProperties& buses, std::string productIdentifier);
    ~PluginProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Every program needs a name for VST3 hosts; products name it after their sound.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    virtual bool hasOnScreenKeyboard() const { return false; }
    virtual void processMidi (const juce::MidiMessage& message, int samplePosition);
    virtual void processAudio (juce::AudioBuffer<float>& buffer, int numSamples, int startSample) = 0;
    virtual void fillMidiOutput (juce::MidiBuffer&) {}

    // The host parameter's value in its own unit; 0 when the state has no such parameter.
    float getParameterValue (int id);
    bool isParameterNamed (const juce::String& identifier, int id) const;

    DSPKernel& getKernel() noexcept { return *kernel; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    // What an editor reaches through any processor. A product without a preset library
    // returns null and keeps no favourites.
    virtual PresetManager* getPresetManager() noexcept { return nullptr; }
    // Re-reads the favourites kept in the settings file and marks the presets again.
    virtual void restoreFavourites() {}
    // Message thread: a random patch written to the host parameters as one undo step.
    virtual void randomiseParameters();

    // The ramp length for a sample rate: 20 ms, as the host sees it (floor(rate * 0.02f)).
    static std::uint64_t rampLengthFor (double sampleRate) noexcept;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

protected:
    // Runs first in every host block, on the audio thread.
    virtual void beforeBlock() {}
    // When the current block started, in milliseconds of juce::Time::getMillisecondCounterHiRes.
    double blockStartMilliseconds() const noexcept { return blockStartMs; }
    // Called after the kernel heard of a parameter change, on the thread that made it.
    virtual void afterParameterChanged (int) {}
    // The product's work on the 16 ms timer, on the message thread. The timer runs only between
    // openTimerWork, called at the end of the most derived constructor, and closeTimerWork, called
    // first in its destructor: a host may construct or delete the processor on another thread
    // (plug-in scans do) while the message thread runs, and a tick must never meet a processor
    // half built or half gone.
    virtual void timerWork() {}
    void openTimerWork();
    // Waits for a tick in progress; none starts afterwards.
    void closeTimerWork();
    // The parameter tree of a host state chunk, or null for anything that is not one.
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes) const;
    // A restored state with one finite, in-range entry per known parameter, in the order the
    // current state keeps them.
    juce::ValueTree sanitisedState (const juce::ValueTree& restored) const;
    // Replaces the parameter state; afterwards every host parameter reports exactly the state's
    // value, whatever normalised value the host had set before.
    void replaceParameterState (const juce::ValueTree& state);
    // MIDI time stamp of a sample of the current block: its position plus the tenths of
    // milliseconds from construction to the block's start.
    std::int64_t timeStampFor (int samplePosition) const noexcept;

    // Taken when a processor is destroyed on another thread than the message thread (plug-in
    // scans do that): the value tree state's timer stops without waiting for a callback already
    // running on the message thread, so that thread is held between messages until every member
    // is gone. Declared first, so it is released last.
    std::optional<juce::MessageManagerLock> offThreadDestructionLock;
    // Declared before `parameters`: the host parameters' text functions read the kernel's
    // descriptors, so the kernel must outlive them.
    std::unique_ptr<DSPKernel> kernel;
    juce::UndoManager undoManager;

public:
    juce::AudioProcessorValueTreeState parameters;
    int currentPage = 0;
    bool hasEditorSize = false;
    float editorWidth = -1.0f;
    float editorHeight = -1.0f;
    // The height the first editor opened at, from which every editor of this processor
    // derives its drawing units (0 until an editor chose a size).
    float editorInitialHeight = 0.0f;
    const std::string productIdentifier;
    // What the editor's header shows when they are known; nothing fills them, so the help
    // button and the update notice stay hidden and the instrument never asks the network.
    juce::String helpAddress;
    juce::String latestVersion;

private:
    void timerCallback() final;
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void copyTransport();
    void renderSubBlock (juce::AudioBuffer<float>& buffer, int start, int end);

    std::unordered_map<juce::String, int> idsByIdentifier;
    double constructionTicks = 0.0;
    double blockStartMs = 0.0;
    // Read once per block, so events at one position get one stamp however long passing
    // them on takes: the kernel counts notes with equal stamps as one chord.
    double blockTicks = 0.0;
    // Where the stamps of the last block ended: a host rendering faster than real time can start
    // a block within the same tick, whose first note must not count as part of the last chord.
    double nextBlockTicks = 0.0;
    std::mutex timerWorkLock;
    bool timerWorkOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
