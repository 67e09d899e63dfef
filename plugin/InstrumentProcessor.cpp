/*
 * Connects the on-screen keyboard and the audio thread for an instrument. Keyboard MIDI posted on
 * the message thread goes into KeyboardMidiQueue, which beforeBlock drains into the kernel at the
 * start of each block. lastBlockStart is set by prepareToPlay and by every block, and cleared by
 * releaseResources; it tells post whether audio runs. In the other direction, processMidi copies
 * host notes and channel-1 wheels into mirrorQueue while mirrorEnabled is set, and drainMidiMirror
 * hands them to the editor's delegate. processAudio renders into at most two output channels.
 */
#include "plugin/InstrumentProcessor.h"

#include <algorithm>

InstrumentProcessor::InstrumentProcessor (std::unique_ptr<DSPKernel> kernelToUse, const BusesProperties& buses,
                                          std::string identifier)
    : PluginProcessor (std::move (kernelToUse), buses, std::move (identifier))
{
}

std::int64_t InstrumentProcessor::millisecondsNow() noexcept
{
    return (std::int64_t) juce::Time::getMillisecondCounterHiRes();
}

bool InstrumentProcessor::postKeyboardMidi (const std::uint8_t* data, int size) noexcept
{
    const auto now = millisecondsNow();
    const auto lastBlock = lastBlockStart.load (std::memory_order_relaxed);
    // Example: the last block started at 10 000 ms. At 10 400 ms the gap is 400, which is no more
    // than 500, so audio counts as running; at 10 600 ms it no longer does.
    const bool audioRuns = lastBlock != never && now - lastBlock <= KeyboardMidiQueue::maxWait;
    return keyboardQueue.post (data, size, now, audioRuns);
}

void InstrumentProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    PluginProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    // Stamping the time here lets a key pressed between prepare and the first block be accepted.
    lastBlockStart.store (millisecondsNow(), std::memory_order_relaxed);
}

void InstrumentProcessor::releaseResources()
{
    PluginProcessor::releaseResources();
    // After release, note-ons are refused until the next prepare.
    lastBlockStart.store (never, std::memory_order_relaxed);
}

void InstrumentProcessor::beforeBlock()
{
    // Keyboard notes start at the block's first sample; their time stamps tell notes of
    // different blocks apart.
    const auto now = (std::int64_t) blockStartMilliseconds();
    // Relaxed ordering is enough, since the message thread reads only this time value.
    lastBlockStart.store (now, std::memory_order_relaxed);
    if (keyboardQueue.hasWaiting())
        playKeyboard (now);
}

void InstrumentProcessor::playKeyboard (std::int64_t now) noexcept
{
    // Every keyboard message plays at sample 0, with the time stamp of the block's first sample.
    const auto play = [this] (const KeyboardMidiQueue::Message& message) { kernel->handleMidiMessage (message.bytes.data(), message.size, timeStampFor (0), 0); };
    keyboardQueue.drain (now, play);
}

void InstrumentProcessor::processMidi (const juce::MidiMessage& message, int samplePosition)
{
    PluginProcessor::processMidi (message, samplePosition);
    if (mirrorEnabled.load (std::memory_order_relaxed))
        mirror (message);
}

// Called on the audio thread, only while mirrorEnabled is set. That holds for the controller hooks
// below too.
void InstrumentProcessor::mirror (const juce::MidiMessage& message) noexcept
{
    using Type = MirrorEvent::Type;

    // Velocity-0 note-ons are not counted as note-ons but as note-offs, so each key mirrors as one
    // on and one off. Notes come from any channel, wheels only from channel 1. The pitch wheel's
    // range 0 to 16383 maps to 0 to 1, so 8192 gives about 0.5. Controllers 113 and 114 on any
    // channel skip the queue and reach their hooks mapped to -1 to 1: 0 gives -1 and 127 gives 1.
    if (message.isNoteOn (false))
        mirrorQueue.push ({ Type::noteOn, message.getNoteNumber(), 0.0f });
    else if (message.isNoteOff (true))
        mirrorQueue.push ({ Type::noteOff, message.getNoteNumber(), 0.0f });
    else if (message.isPitchWheel() && message.getChannel() == 1)
        mirrorQueue.push ({ Type::pitchWheel, 0, (float) message.getPitchWheelValue() / 16383.0f });
    else if (message.isControllerOfType (1) && message.getChannel() == 1)
        mirrorQueue.push ({ Type::modWheel, 0, (float) message.getControllerValue() / 127.0f });
    else if (message.isControllerOfType (113))
        controller113Changed ((float) message.getControllerValue() / 127.0f * 2.0f - 1.0f);
    else if (message.isControllerOfType (114))
        controller114Changed ((float) message.getControllerValue() / 127.0f * 2.0f - 1.0f);
}

void InstrumentProcessor::drainMidiMirror (MidiProcessorDelegate& delegate) noexcept
{
    MirrorEvent event;
    // Notes reach the delegate with alternate set to false.
    while (mirrorQueue.pop (event))
    {
        switch (event.type)
        {
            case MirrorEvent::Type::noteOn:     delegate.noteOn (event.note, false); break;
            case MirrorEvent::Type::noteOff:    delegate.noteOff (event.note, false); break;
            case MirrorEvent::Type::pitchWheel: delegate.pitchWheelMoved (event.value); break;
            case MirrorEvent::Type::modWheel:   delegate.modWheelMoved (event.value); break;
        }
    }
}

void InstrumentProcessor::processAudio (juce::AudioBuffer<float>& buffer, int numSamples, int startSample)
{
    // channelPointers has two entries, so at most two outputs are rendered.
    const int outputs = std::min (getTotalNumOutputChannels(), (int) channelPointers.size());
    // Clearing first means a mono bus passes the kernel a null second channel, never a pointer
    // left from an earlier buffer.
    channelPointers.fill (nullptr);
    for (int i = 0; i < std::min (outputs, buffer.getNumChannels()); ++i)
        channelPointers[(std::size_t) i] = buffer.getWritePointer (i);

    // startSample is passed on, so the kernel writes from that offset of each channel.
    kernel->renderInto (channelPointers.data(), numSamples, startSample);
}
