/*
 * Tests OfflineRenderer end to end. A fixture provides helpers that collect every rendered block
 * into one buffer, build a single-note source and measure peaks and onsets. The tests check that a
 * render written through WavFileOutput reads back with the expected length, format and samples.
 * They also check that notes start on their sample for any block size, that the seed makes random
 * modulation repeatable, and that the standard phrase is audible and then decays. Further tests
 * show that parameters, rejected changes and presets reach the sound in their own units. Each
 * renderer is prepared after its parameters or preset are set.
 */
#include "tools/render/OfflineRenderer.h"
#include "tools/render/WavFileOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    // Every block a render produced, in one buffer.
    struct Collector
    {
        void operator() (const juce::AudioBuffer<float>& block)
        {
            const int start = audio.getNumSamples();
            // Keeps the earlier samples while growing; the channel count comes from the block.
            audio.setSize (block.getNumChannels(), start + block.getNumSamples(), true);
            for (int c = 0; c < block.getNumChannels(); ++c)
                audio.copyFrom (c, start, block, c, 0, block.getNumSamples());
        }

        juce::AudioBuffer<float> audio;
    };

    class OfflineRendering : public ::testing::Test
    {
    protected:
        static juce::AudioBuffer<float> renderAll (OfflineRenderer& renderer, const MidiSource& source, double tailSeconds)
        {
            Collector collector;
            // std::ref makes the blocks land in this collector even if render takes the callable
            // by value.
            renderer.render (source, tailSeconds, std::ref (collector));
            return collector.audio;
        }

        static MidiSource singleNote (double start, double length)
        {
            MidiSource source;
            source.events.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), start);
            source.events.addEvent (juce::MidiMessage::noteOff (1, 60), start + length);
            return source;
        }

        static float peakOf (const juce::AudioBuffer<float>& audio, int start, int length)
        {
            float peak = 0.0f;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                peak = std::max (peak, audio.getMagnitude (c, start, length));
            return peak;
        }

        static int firstAudibleSample (const juce::AudioBuffer<float>& audio)
        {
            for (int i = 0; i < audio.getNumSamples(); ++i)
                for (int c = 0; c < audio.getNumChannels(); ++c)
                    if (audio.getSample (c, i) != 0.0f)
                        return i;
            // -1 when every sample is exactly zero.
            return -1;
        }

        // JUCE stays initialised for the lifetime of each test.
        juce::ScopedJuceInitialiser_GUI juce;
    };

    struct WavCase
    {
        const char* name;
        double sampleRate;
        int blockSize;
        int numChannels;
        bool floatSamples;
    };

    class WavOutput : public OfflineRendering, public ::testing::WithParamInterface<WavCase> {};
}

TEST_P (WavOutput, HoldsWhatWasRenderedAtTheRenderedLength)
{
    const auto& c = GetParam();
    const double tail = 0.3;
    juce::TemporaryFile target (".wav");

    OfflineRenderer renderer;
    // Prepared with the case's rate, block size and channel count, and seed 1.
    ASSERT_TRUE (renderer.prepare (c.sampleRate, c.blockSize, c.numChannels, 1));
    const auto source = makePhrase (Phrase::chord);

    WavFileOutput output;
    ASSERT_EQ (output.open (target.getFile(), c.sampleRate, c.numChannels, c.floatSamples), "");
    Collector collector;
    // Each block goes to both the file and the collector, so the file can be compared with exactly
    // what was rendered.
    renderer.render (source, tail, [&] (const juce::AudioBuffer<float>& block)
    {
        output.write (block);
        collector (block);
    });
    ASSERT_EQ (output.finish(), "");
    const auto& rendered = collector.audio;

    juce::WavAudioFormat wav;
    // The reader takes ownership of the stream passed to it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (target.getFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);

    // The rendered length is the last event plus the tail, rounded up to a whole sample: 1000.2
    // samples gives 1001.
    const auto expectedLength = (juce::int64) std::ceil ((source.events.getEndTime() + tail) * c.sampleRate);
    EXPECT_EQ (reader->lengthInSamples, expectedLength);
    EXPECT_EQ ((int) reader->numChannels, c.numChannels);
    EXPECT_EQ (reader->sampleRate, c.sampleRate);
    EXPECT_EQ ((int) reader->bitsPerSample, c.floatSamples ? 32 : 24);
    EXPECT_EQ (reader->usesFloatingPointData, c.floatSamples);

    juce::AudioBuffer<float> readBack (c.numChannels, (int) expectedLength);
    ASSERT_TRUE (reader->read (&readBack, 0, (int) expectedLength, 0, true, true));
    // Float files must match exactly. 24-bit files may differ by 1.5 steps of 1 / 8388608, the
    // size of one 24-bit step on a ±1 scale, to allow for rounding.
    const float tolerance = c.floatSamples ? 0.0f : 1.5f / 8388608.0f;
    // Guards against a silent render passing the comparison trivially.
    EXPECT_GT (peakOf (rendered, 0, rendered.getNumSamples()), 0.01f);
    // Every seventh sample is compared, to keep the loop short.
    for (int ch = 0; ch < c.numChannels; ++ch)
        for (int i = 0; i < (int) expectedLength; i += 7)
            ASSERT_NEAR (readBack.getSample (ch, i), rendered.getSample (ch, i), tolerance) << "channel " << ch << " sample " << i;
}

// Three cases vary the rate, block size, channel count and sample format, including 5000-sample
// blocks.
INSTANTIATE_TEST_SUITE_P (Render, WavOutput,
                          ::testing::Values (WavCase { "stereo24Bit", 48000.0, 512, 2, false },
                                             WavCase { "monoFloat", 44100.0, 100, 1, true },
                                             WavCase { "hostBlocksLongerThanTheEngine", 96000.0, 5000, 2, true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (OfflineRendering, AnUnwritableTargetIsReported)
{
    WavFileOutput output;
    // A target in a missing folder gives a non-empty error from open.
    EXPECT_NE (output.open (juce::File ("/nonexistent-folder/out.wav"), 48000.0, 2, false), "");
}

TEST_F (OfflineRendering, NotesStartAtTheirSampleWhateverTheBlockSize)
{
    // 0.25 s at 48 kHz; the block sizes put the note inside a block, on a block edge and
    // inside a host block the processor has to split.
    constexpr int notePosition = 12000;
    // At 0.25 s the note falls at sample 12000. That is on a block edge for 100, 4000 and 6000
    // (120, 3 and 2 blocks) and mid-block for 64 and 4800 (187.5 and 2.5 blocks).
    for (const int blockSize : { 64, 100, 4000, 4800, 6000 })
    {
        OfflineRenderer renderer;
        ASSERT_TRUE (renderer.prepare (48000.0, blockSize, 2, 1));
        const auto audio = renderAll (renderer, singleNote (0.25, 0.1), 0.1);
        const int onset = firstAudibleSample (audio);
        EXPECT_GE (onset, notePosition) << "block size " << blockSize;
        // Allows up to two samples for the attack to leave exact zero.
        EXPECT_LE (onset, notePosition + 2) << "block size " << blockSize;
    }
}

TEST_F (OfflineRendering, TheSeedMakesRendersRepeatable)
{
    // A random-step LFO on the pitch: every render draws from the engine's random source.
    auto renderWithSeed = [this] (std::uint32_t seed)
    {
        OfflineRenderer renderer;
        const auto& table = renderer.getParameterList();
        const auto& destinations = table.findHostParameter ("Lfo1Destination1")->choiceNames;
        // The destination is set by its choice index, found from its name.
        const auto pitch = std::find (destinations.begin(), destinations.end(), "Pitch") - destinations.begin();
        for (const auto& [identifier, value] : { std::pair<const char*, float> { "Lfo1Waveform", 5.0f },
                                                 { "Lfo1FreeRate", 30.0f },
                                                 { "Lfo1Destination1", (float) pitch },
                                                 { "Lfo1Amount1", 100.0f } })
            EXPECT_EQ (renderer.setParameter (identifier, value), "") << identifier;
        // The seed reaches the engine through prepare, after the parameters are set.
        EXPECT_TRUE (renderer.prepare (48000.0, 256, 1, seed));
        return renderAll (renderer, singleNote (0.0, 0.5), 0.0);
    };

    const auto first = renderWithSeed (7);
    const auto again = renderWithSeed (7);
    const auto other = renderWithSeed (8);

    auto sameAudio = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Only channel 0 is compared, since these renders are mono.
        return a.getNumSamples() == b.getNumSamples()
               && std::equal (a.getReadPointer (0), a.getReadPointer (0) + a.getNumSamples(), b.getReadPointer (0));
    };
    EXPECT_TRUE (sameAudio (first, again));
    // A different seed must change the audio, or the repeat check would prove nothing.
    EXPECT_FALSE (sameAudio (first, other));
}

TEST_F (OfflineRendering, TheStandardPhraseIsAudibleFiniteAndSilentAfterItsRelease)
{
    OfflineRenderer renderer;
    ASSERT_TRUE (renderer.prepare (48000.0, 512, 2, 1));
    const auto source = makePhrase (Phrase::standard);

    Collector collector;
    // Besides feeding the collector, render returns statistics over the whole output.
    const auto stats = renderer.render (source, 2.0, std::ref (collector));
    const auto& audio = collector.audio;

    EXPECT_TRUE (stats.allFinite);
    EXPECT_GT (stats.peakDecibels(), -20.0);
    // The peak must lie between -20 and 0 dBFS: audible, without clipping.
    EXPECT_LE (stats.peakDecibels(), 0.0);
    EXPECT_GT (stats.rmsDecibels(), -40.0);

    const int end = audio.getNumSamples();
    // The last event's time in samples, which is the final note's release.
    const int lastNote = (int) (source.events.getEndTime() * 48000.0);
    // 4800 samples is the 0.1 s before that release.
    EXPECT_GT (peakOf (audio, lastNote - 4800, 4800), 0.01f) << "the last note sounds until its release";
    // 24000 samples is the last 0.5 s of the 2 s tail.
    EXPECT_LT (peakOf (audio, end - 24000, 24000), 1.0e-4f) << "silent in the last half second of the tail";
}

TEST_F (OfflineRendering, ParameterValuesArriveInTheirOwnUnits)
{
    auto rmsWithVolume = [] (float volume)
    {
        OfflineRenderer renderer;
        EXPECT_EQ (renderer.setParameter ("Volume", volume), "");
        // Id 0 reads back the value just set, in decibels.
        EXPECT_NEAR (renderer.getProcessor().getParameterValue (0), volume, 0.1f);
        EXPECT_TRUE (renderer.prepare (48000.0, 512, 2, 1));
        // An empty callback, because only the statistics are used.
        return renderer.render (makePhrase (Phrase::chord), 0.0, {}).rmsDecibels();
    };

    // Lowering Volume by 12 dB must lower the chord's RMS by 12 dB, within 0.1 dB.
    EXPECT_NEAR (rmsWithVolume (-12.0f) - rmsWithVolume (0.0f), -12.0, 0.1);
}

TEST_F (OfflineRendering, RejectedParameterChangesChangeNothing)
{
    OfflineRenderer renderer;
    const float before = renderer.getProcessor().getParameterValue (0);
    EXPECT_NE (renderer.setParameter ("Loudness", 1.0f), "");
    EXPECT_NE (renderer.setParameter ("Volume", 13.0f), "");
    EXPECT_NE (renderer.setParameter ("Volume", std::nanf ("")), "");
    // Must be exactly unchanged: none of the three rejected calls may have written a value.
    EXPECT_EQ (renderer.getProcessor().getParameterValue (0), before);
}

TEST_F (OfflineRendering, APresetFileSetsTheWholeSound)
{
    auto presetWithVolume = [] (float volume)
    {
        // Held by pointer so each temporary file lives as long as the test keeps it.
        auto file = std::make_unique<juce::TemporaryFile> (".ilvps");
        // The plist gives Volume as a number and the LFO destination by its choice name.
        EXPECT_TRUE (file->getFile().replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<plist version=\"1.0\"><dict>"
            "<key>Categories</key><array><string>Bass</string></array>"
            "<key>Volume</key><real>" + juce::String (volume) + "</real>"
            "<key>Lfo1Destination1</key><string>FilterCutoff</string>"
            "</dict></plist>\n"));
        return file;
    };
    const auto quiet = presetWithVolume (-20.0f);
    const auto loud = presetWithVolume (0.0f);

    OfflineRenderer renderer;
    auto& processor = renderer.getProcessor();
    const auto& table = renderer.getParameterList();
    // Set before loading so the test can see the preset reset it.
    ASSERT_EQ (renderer.setParameter ("ReverbMix", 10.0f), "");
    ASSERT_EQ (renderer.loadPreset (quiet->getFile()), "");

    const auto& destinations = table.findHostParameter ("Lfo1Destination1")->choiceNames;
    const auto cutoff = std::find (destinations.begin(), destinations.end(), "FilterCutoff") - destinations.begin();
    EXPECT_NEAR (processor.getParameterValue (0), -20.0f, 0.1f);
    // The destination name in the preset becomes its choice index.
    EXPECT_EQ (processor.getParameterValue (table.findHostParameter ("Lfo1Destination1")->id), (float) cutoff);
    EXPECT_NEAR (processor.getParameterValue (table.findHostParameter ("ReverbMix")->id), 50.0f, 0.1f)
        << "a value the preset does not name is reset";

    auto chordLevel = [] (OfflineRenderer& r)
    {
        EXPECT_TRUE (r.prepare (48000.0, 512, 2, 1));
        return r.render (makePhrase (Phrase::chord), 0.0, {}).rmsDecibels();
    };
    // A second renderer with the 0 dB preset gives the reference level.
    OfflineRenderer other;
    ASSERT_EQ (other.loadPreset (loud->getFile()), "");
    // The -20 dB preset must play 20 dB quieter.
    EXPECT_NEAR (chordLevel (renderer) - chordLevel (other), -20.0, 0.1) << "the engine plays the preset";

    // A missing preset file gives an error.
    EXPECT_NE (renderer.loadPreset (juce::File ("/nonexistent-folder/none.ilvps")), "");
}
