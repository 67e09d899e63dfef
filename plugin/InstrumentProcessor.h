#pragma once

#include "plugin/KeyboardMidiQueue.h"
#include "plugin/MidiProcessorDelegate.h"
#include "plugin/PluginProcessor.h"
#include "plugin/SpscQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

// A PluginProcessor for instruments: renders the kernel into the main output, takes MIDI from
// the on-screen keyboard and mirrors incoming notes and wheels back to it.
//
// Both directions cross threads through queues: keyboard MIDI is posted on the message thread
// and reaches the kernel at the start of the next block (KeyboardMidiQueue says what is kept
// and what is dropped while no audio runs); mirror events are queued on the audio thread and
// handed to the editor's delegate when the editor drains them.
class InstrumentProcessor : public PluginProcessor
{
public:
    struct MirrorEvent
    {
        enum class Type : std::uint8_t { noteOn, noteOff, pitchWheel, modWheel };
        Type type = Type::noteOn;
        int note = 0;
        float value = 0.0f;
    };

    InstrumentProcessor (std::unique_ptr<DSPKernel> kernel, const BusesProperties& buses, std::string productIdentifier);

    bool supportsMPE() const override { return true; }
    bool hasOnScreenKeyboard() const override { return true; }

    // Preparing counts as a block for the keyboard: a key pressed before the first one plays.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processMidi (const juce::MidiMessage& message, int samplePosition) override;
    void processAudio (juce::AudioBuffer<float>& buffer, int numSamples, int startSample) override;

    virtual void controller113Changed (float) {}
    virtual void controller114Changed (float) {}

    // Message thread: a short channel message from the on-screen keyboard or wheels. Returns
    // false when the message is not a 1 to 3 byte channel message or the queue refused it (a
    // note-on while no block has run for a while).
    bool postKeyboardMidi (const std::uint8_t* data, int size) noexcept;

    // Message thread: hands every queued mirror event to the delegate, in order.
    void drainMidiMirror (MidiProcessorDelegate& delegate) noexcept;

    // The editor sets this while it shows the keyboard; while unset nothing is mirrored.
    std::atomic<bool> mirrorEnabled { false };

protected:
    void beforeBlock() override;

private:
    void mirror (const juce::MidiMessage& message) noexcept;

    static std::int64_t millisecondsNow() noexcept;
    // Out of line: most blocks find nothing waiting and pay for one look only.
    void playKeyboard (std::int64_t now) noexcept;

    std::array<float*, 2> channelPointers {};
    KeyboardMidiQueue keyboardQueue;
    // When the last block started (or the processor was prepared); `never` while unprepared.
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::min();
    std::atomic<std::int64_t> lastBlockStart { never };
    SpscQueue<MirrorEvent, 1024> mirrorQueue;
};
