#include "plugin/IlvexProcessor.h"
#include "tests/support/TemporaryLocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

// The processor renders a long host block as engine blocks of maxSubBlockSize samples: it must
// sound exactly like host blocks of that size carrying the same notes, controllers, automation
// and song positions.
namespace
{
    // A transport playing from the song's start, moved on after every host block as a host does.
    struct SongPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setIsPlaying (true);
            info.setTimeInSamples (position);
            info.setPpqPosition ((double) position / sampleRate * bpm / 60.0);
            return info;
        }

        double bpm = 120.0;
        double sampleRate = 48000.0;
        std::int64_t position = 0;
    };

    struct Setting
    {
        const char* identifier;
        float value;
    };

    struct HostBlockCase
    {
        const char* name;
        // 32768 Hz keeps every song position a sum of exact binary fractions, so positions a host
        // reports per block and positions counted on from an earlier report agree to the bit.
        double sampleRate;
        bool transportPlaying;
        std::vector<Setting> settings;
    };

    struct Event
    {
        int position;
        juce::MidiMessage message;
    };

    constexpr int songLength = 8192;
    constexpr int longHostBlock = 4096;

    // Notes and controllers inside engine blocks other than the first, in both long host blocks.
    std::vector<Event> phrase()
    {
        using M = juce::MidiMessage;
        return { { 0, M::noteOn (1, 60, (juce::uint8) 100) }, { 300, M::noteOn (1, 64, (juce::uint8) 90) }, { 700, M::pitchWheel (1, 12000) }, { 1000, M::noteOn (1, 67, (juce::uint8) 80) }, { 1500, M::controllerEvent (1, 1, 100) }, { 2000, M::noteOff (1, 60) }, { 2900, M::channelPressureChange (1, 80) }, { 4500, M::noteOff (1, 64) }, { 5000, M::noteOn (1, 72, (juce::uint8) 110) }, { 6100, M::controllerEvent (1, 74, 30) }, { 7000, M::noteOff (1, 67) }, { 7000, M::noteOff (1, 72) } };
    }

    void setHost (IlvexProcessor& processor, const char* identifier, float value)
    {
        auto* parameter = processor.parameters.getParameter (identifier);
        ASSERT_NE (parameter, nullptr) << identifier;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    class HostBlocks : public ::testing::TestWithParam<HostBlockCase>
    {
    protected:
        // Both channels of the song rendered in host blocks of `hostBlock` samples. The filter's
        // cutoff is automated at the start and at the middle of the song.
        std::array<std::vector<float>, 2> play (int hostBlock)
        {
            const auto& c = GetParam();
            IlvexProcessor processor (temporary.locations);
            for (const auto& s : c.settings)
                setHost (processor, s.identifier, s.value);
            setHost (processor, "FilterCutoff", 300.0f);

            SongPlayHead head;
            head.sampleRate = c.sampleRate;
            if (c.transportPlaying)
                processor.setPlayHead (&head);
            processor.setRateAndBufferSizeDetails (c.sampleRate, hostBlock);
            processor.prepareToPlay (c.sampleRate, hostBlock);
            processor.getKernel().getRandom().setSeed (5);

            const auto events = phrase();
            std::array<std::vector<float>, 2> song;
            juce::AudioBuffer<float> block (2, hostBlock);
            for (int start = 0; start < songLength; start += hostBlock)
            {
                if (start == songLength / 2)
                    setHost (processor, "FilterCutoff", 5000.0f);

                juce::MidiBuffer midi;
                for (const auto& e : events)
                    if (e.position >= start && e.position < start + hostBlock)
                        midi.addEvent (e.message, e.position - start);

                block.clear();
                processor.processBlock (block, midi);
                head.position += hostBlock;
                for (int channel = 0; channel < 2; ++channel)
                    song[(std::size_t) channel].insert (song[(std::size_t) channel].end(), block.getReadPointer (channel),
                                                        block.getReadPointer (channel) + hostBlock);
            }
            processor.setPlayHead (nullptr);
            return song;
        }

        juce::ScopedJuceInitialiser_GUI juce;
        TemporaryLocations temporary;
    };
}

TEST_P (HostBlocks, OneLongBlockSoundsExactlyLikeEngineBlocks)
{
    const auto inEngineBlocks = play (IlvexProcessor::maxSubBlockSize);
    const auto inLongBlocks = play (longHostBlock);

    const auto peak = *std::max_element (inEngineBlocks[0].begin(), inEngineBlocks[0].end());
    EXPECT_GT (peak, 0.01f);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        ASSERT_EQ (inLongBlocks[channel].size(), inEngineBlocks[channel].size());
        const auto differs = std::mismatch (inLongBlocks[channel].begin(), inLongBlocks[channel].end(),
                                            inEngineBlocks[channel].begin());
        EXPECT_EQ (differs.first, inLongBlocks[channel].end())
            << "first difference at sample " << (differs.first - inLongBlocks[channel].begin());
    }
}

INSTANTIATE_TEST_SUITE_P (
    Songs, HostBlocks,
    ::testing::Values (
        HostBlockCase { "arpeggioAndSequencerOnTheSongPosition",
                        32768.0,
                        true,
                        { { "ArpeggiatorState", 1 }, { "ArpeggiatorSyncMode", 2 }, { "ArpeggiatorSyncRate", 3 }, { "MotionSeqState", 1 }, { "MotionSeqMode", 1 }, { "Lfo1SyncMode", 2 }, { "FilterState", 1 }, { "DelayState", 1 } } },
        HostBlockCase { "freeRunningWithoutTransport",
                        48000.0,
                        false,
                        { { "ArpeggiatorState", 1 }, { "ArpeggiatorFreeRate", 70 }, { "MotionSeqState", 1 }, { "FilterState", 1 }, { "ChorusState", 1 }, { "ReverbState", 1 } } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
