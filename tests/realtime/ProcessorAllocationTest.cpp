/*
 * Checks that the instrument's processBlock allocates no heap memory once warmed up, and that the
 * allocation counter it relies on really counts. The helper builds random MIDI outside the counted
 * scope. It then counts the allocations made by host-style parameter changes and one processBlock
 * call per block, and sums them over all blocks.
 */
#include "tests/realtime/AllocationCounter.h"

#include "plugin/IlvexProcessor.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Plays notes, moves every parameter and renders, counting what the audio thread allocates.
    std::size_t allocationsWhilePlaying (IlvexProcessor& processor, int blockSize, int blocks)
    {
        std::mt19937 rng (11);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Reserved once, so adding four events per block never grows the buffer.
        midi.ensureSize (4096);

        auto& parameters = processor.getParameters();
        std::size_t total = 0;

        for (int block = 0; block < blocks; ++block)
        {
            midi.clear();
            const int note = 36 + (int) (rng() % 48);
            midi.addEvent (juce::MidiMessage::noteOn (1 + (int) (rng() % 4), note, 0.8f), (int) (rng() % (unsigned) blockSize));
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (int) (rng() % 48)), (int) (rng() % (unsigned) blockSize));
            midi.addEvent (juce::MidiMessage::pitchWheel (2, (int) (rng() % 16384)), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (int) (rng() % 128)), 1);

            // Opened after the MIDI is built, so only the parameter changes and the rendering are
            // counted.
            AllocationScope scope;
            // Host automation arrives on the audio thread, right before the block.
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost ((float) (rng() % 1000) / 999.0f);
            processor.processBlock (buffer, midi);
            total += scope.count();
        }
        return total;
    }
}

TEST (RealTime, ProcessBlockNeverAllocates)
{
    juce::ScopedJuceInitialiser_GUI juce;
    IlvexProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    // The first blocks may settle lazily built state; after that nothing may allocate.
    allocationsWhilePlaying (processor, 256, 4);
    EXPECT_EQ (allocationsWhilePlaying (processor, 256, 400), 0u);
    // Blocks smaller than the size the processor was prepared for must stay allocation-free too.
    EXPECT_EQ (allocationsWhilePlaying (processor, 64, 400), 0u);
}

namespace
{
    // Storing each allocation through this volatile pointer makes it observable, so the language
    // cannot elide it.
    void* volatile escaped = nullptr;
}

TEST (RealTime, TheCounterSeesAllocations)
{
    AllocationScope scope;
    auto* p = new int (3);
    escaped = p;
    delete p;
    std::vector<float> v (10);
    escaped = v.data();
    // One allocation for the new int and one for the vector's storage.
    EXPECT_GE (scope.count(), 2u);
}
