#include "resources/IlvexResources.h"
#include "tools/render/OfflineRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // After the last note-off every preset has this long to fall below the silence level.
    constexpr double longestRelease = 30.0;
    constexpr double silenceWindow = 0.25;
    constexpr float silenceLevel = 0.000316f; // -70 dBFS

    double decibels (float gain)
    {
        return 20.0 * std::log10 (std::max (gain, 1.0e-9f));
    }

    juce::String packFolderEntry (const juce::String& pack)
    {
        return "Presets/" + pack + "/";
    }

    // The pack folders of the archive compiled into the plug-in, in archive order.
    std::vector<juce::String> packFolders()
    {
        juce::MemoryInputStream stream (IlvexResources::factoryArchiveData(), IlvexResources::factoryArchiveSize(), false);
        juce::ZipFile zip (stream);
        std::vector<juce::String> folders;
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto name = zip.getEntry (i)->filename;
            if (name.endsWithChar ('/') && name != "Presets/")
                folders.push_back (name.fromFirstOccurrenceOf ("/", false, false).dropLastCharacters (1));
        }
        return folders;
    }

    struct Outcome
    {
        juce::String problem;
        double peakDecibels = 0.0;
    };

    // The standard phrase (a chord, a melody over it, then every key released), then blocks
    // without notes until the last quarter of a second stays below the silence level.
    Outcome play (const juce::File& presetFile)
    {
        OfflineRenderer renderer;
        if (const auto problem = renderer.loadPreset (presetFile); problem.isNotEmpty())
            return { problem };
        if (! renderer.prepare (sampleRate, blockSize, 2, 1))
            return { "the processor refuses stereo" };

        // A short tail, so that the note-offs at the phrase's very end are played too.
        const auto stats = renderer.render (makePhrase (Phrase::standard), 0.1, {});
        Outcome outcome;
        outcome.peakDecibels = stats.peakDecibels();
        if (! stats.allFinite)
            return { "a sample is not finite" };

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer noMidi;
        const int windowBlocks = (int) std::ceil (silenceWindow * sampleRate / blockSize);
        int quietBlocks = 0;
        int blocks = 0;

        for (; quietBlocks < windowBlocks && blocks * blockSize < longestRelease * sampleRate; ++blocks)
        {
            block.clear();
            renderer.processBlock (block, noMidi);

            float peak = 0.0f;
            for (int c = 0; c < block.getNumChannels(); ++c)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const float sample = block.getSample (c, i);
                    if (! std::isfinite (sample))
                        return { "a sample of the release is not finite" };
                    peak = std::max (peak, std::abs (sample));
                }
            }
            outcome.peakDecibels = std::max (outcome.peakDecibels, decibels (peak));
            quietBlocks = peak < silenceLevel ? quietBlocks + 1 : 0;
        }

        if (quietBlocks < windowBlocks)
            outcome.problem = "still sounding " + juce::String (longestRelease) + " s after the last note-off";
        renderer.release();
        return outcome;
    }

    class FactoryRenderTest : public ::testing::TestWithParam<juce::String>
    {
    protected:
        juce::ScopedJuceInitialiser_GUI juce;
    };
}

// Every preset of the pack plays the standard phrase at a sensible level with finite samples
// and falls silent once the keys are up.
TEST_P (FactoryRenderTest, EveryPresetPlaysAtASensibleLevelAndFallsSilent)
{
    juce::MemoryInputStream stream (IlvexResources::factoryArchiveData(), IlvexResources::factoryArchiveSize(), false);
    juce::ZipFile zip (stream);
    const juce::TemporaryFile presetFile ("." + juce::String (IlvexResources::presetExtension));

    int presets = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto name = zip.getEntry (i)->filename;
        if (! name.startsWith (packFolderEntry (GetParam())) || ! name.endsWith ("." + juce::String (IlvexResources::presetExtension)))
            continue;

        SCOPED_TRACE (name.toStdString());
        const std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (presetFile.getFile().replaceWithText (entry->readEntireStreamAsString()));

        const auto outcome = play (presetFile.getFile());
        EXPECT_TRUE (outcome.problem.isEmpty()) << outcome.problem;
        EXPECT_GT (outcome.peakDecibels, -40.0);
        EXPECT_LT (outcome.peakDecibels, -0.1);
        ++presets;
    }
    EXPECT_GE (presets, 30);
}

INSTANTIATE_TEST_SUITE_P (Packs, FactoryRenderTest, ::testing::ValuesIn (packFolders()),
                          [] (const ::testing::TestParamInfo<juce::String>& testInfo) { return testInfo.param.removeCharacters (" ").toStdString(); });
