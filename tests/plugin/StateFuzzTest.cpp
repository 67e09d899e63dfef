/*
 * Fuzzes the full IlvexProcessor's setStateInformation with 400 seeded corruptions of its own
 * default chunk, each followed by a one-note block checked sample by sample.
 */
#include "plugin/IlvexProcessor.h"
#include "tests/support/TemporaryLocations.h"

#include <gtest/gtest.h>

#include <random>

// Host state chunks come from project files that may be damaged: random byte damage to a real
// chunk never crashes the instrument, never leaves a non-finite value and always leaves it
// playable.
TEST (StateChunkFuzz, DamagedChunksLeaveAPlayableInstrument)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryLocations temporary;

    {
        // The inner scope ends the processor's life before the temporary locations and the JUCE
        // initialiser go.
        IlvexProcessor processor (temporary.locations);
        juce::MemoryBlock original;
        // Captured before prepareToPlay, so every round damages the same default chunk.
        processor.getStateInformation (original);
        processor.prepareToPlay (44100.0, 256);

        std::mt19937 rng (99);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int round = 0; round < 400; ++round)
        {
            juce::MemoryBlock damaged (original);
            auto* bytes = static_cast<std::uint8_t*> (damaged.getData());
            // One to six edits per round, each a truncation or a single overwritten byte.
            const int edits = 1 + (int) (rng() % 6);
            for (int e = 0; e < edits; ++e)
            {
                // at is drawn below the current size. One edit in four truncates there, which can
                // cut the block to zero bytes when at is 0.
                const auto at = (std::size_t) (rng() % damaged.getSize());
                if (rng() % 4 == 0)
                    damaged.setSize (at);
                else if (at < damaged.getSize())
                    bytes[at] = (std::uint8_t) (rng() % 256);
                // setSize can move the data, so the pointer is fetched again after every edit.
                bytes = static_cast<std::uint8_t*> (damaged.getData());
                // A zero size would make the next rng() % size a division by zero.
                if (damaged.getSize() == 0)
                    break;
            }

            processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
            for (auto* p : processor.getParameters())
                ASSERT_TRUE (std::isfinite (p->getValue())) << round;

            midi.clear();
            // The note-on at 0 and the note-off at 200 both fall inside the 256-sample block, so
            // one block plays a whole note on the restored state.
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 200);
            processor.processBlock (buffer, midi);
            // Every sample of both channels must be finite after the damaged restore.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << round;
        }
    }
}
