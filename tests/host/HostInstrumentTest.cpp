/*
 * Loads the built VST3 instrument through PluginHost and checks it as a host sees it: the
 * parameter list against the parameter table file, sound at several rates, block sizes and
 * layouts, saving and restoring state, malformed states, and long random runs of automation and
 * MIDI. hostRows reads the table so the first test can compare names in host order.
 * allSamplesClean is the per-block check that output holds no NaN, infinity or denormal. stateOf
 * wraps getStateInformation so states compare as MemoryBlocks. Each test creates its own
 * instances.
 */
#include "tests/host/PluginHost.h"

#include "engine/parameters/FmParameterTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace
{
    // The instrument's own parameters, which the VST3 layer lists first.
    constexpr int hostCount = (int) fmHostParameterCount;

    // One host-visible table row: its identifier, range and default as written in the file, and
    // its position in the host's list.
    struct TableRow
    {
        std::string identifier;
        float minimum, maximum, defaultValue;
        int host;
    };

    // The host-visible rows of the parameter table, in host order.
    std::vector<TableRow> hostRows()
    {
        // The macro names the table file; if it cannot be opened the loop reads nothing and an
        // empty list results, which the first test's size check catches.
        std::ifstream in (ILVEX_PARAMETER_TABLE);
        std::string line;
        // Keyed by host position, so iterating yields host order whatever the file order; a later
        // row with the same position replaces the earlier one.
        std::map<int, TableRow> byHost;
        while (std::getline (in, line))
        {
            // Skips blank lines, lines starting with '#', and the header row that starts with
            // "id,".
            if (line.empty() || line[0] == '#' || line.rfind ("id,", 0) == 0)
                continue;
            // Plain split on commas, with no handling of quoted cells.
            std::vector<std::string> cells;
            std::stringstream cellStream (line);
            for (std::string cell; std::getline (cellStream, cell, ',');)
                cells.push_back (cell);
            // Rows with fewer than 11 cells, or "-" in column 10, are not shown to the host.
            // Columns used are 1 identifier, 3 minimum, 4 maximum, 5 default and 10 host position;
            // std::stoi and std::stof throw on text that is not a number, which fails the test.
            if (cells.size() < 11 || cells[10] == "-")
                continue;
            byHost[std::stoi (cells[10])] = { cells[1], std::stof (cells[3]), std::stof (cells[4]), std::stof (cells[5]),
                                              std::stoi (cells[10]) };
        }
        // Copies the rows out in ascending key order.
        std::vector<TableRow> rows;
        for (auto& [position, row] : byHost)
            rows.push_back (row);
        return rows;
    }

    bool allSamplesClean (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (c, i);
                // Rejects NaN and infinity, and any nonzero sample smaller in magnitude than the
                // smallest normal float (a denormal); exact zero passes.
                if (! std::isfinite (x) || (x != 0.0f && std::fabs (x) < 1.17549435e-38f))
                    return false;
            }
        return true;
    }

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation (block);
        return block;
    }
}

TEST (HostInstrument, ShowsTheTablesParametersInHostOrderWithTheirIdentifiersAndDefaults)
{
    PluginHost host;
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);

    const auto rows = hostRows();
    // The table must list exactly as many host rows as the engine's host parameter count.
    ASSERT_EQ (rows.size(), fmHostParameterCount);
    const auto& parameters = instance->getParameters();

    // The instrument's own parameters come first; after them the VST3 layer adds only its
    // bypass switch and the parameters through which VST3 hosts deliver MIDI controllers.
    ASSERT_GE (parameters.size(), hostCount);
    // Position i of the host list must carry row i's identifier as its name; defaults are
    // normalised, so each must lie in 0..1.
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        auto* p = parameters[(int) i];
        EXPECT_EQ (p->getName (1024).toStdString(), rows[i].identifier) << i;
        EXPECT_GE (p->getDefaultValue(), 0.0f) << rows[i].identifier;
        EXPECT_LE (p->getDefaultValue(), 1.0f) << rows[i].identifier;
    }
    for (int i = hostCount; i < parameters.size(); ++i)
    {
        const auto name = parameters[i]->getName (1024);
        EXPECT_TRUE (name == "Bypass" || name.startsWith ("MIDI CC")) << name;
    }

    // Defaults as the host shows them, for a few kinds of parameter.
    const std::pair<int, const char*> defaults[] = { { 0, "0dB" }, { 7, "20%" } };
    // Each pair is a host position and the text getText must give for that parameter's normalised
    // default.
    for (const auto& [position, text] : defaults)
    {
        auto* p = parameters[position];
        EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), text) << p->getName (1024);
    }
}

TEST (HostInstrument, ANoteSoundsAtEveryRateBlockSizeAndLayout)
{
    PluginHost host;
    // 3 rates × 2 layouts × 4 block sizes gives 24 fresh instances, each created and prepared at
    // its own rate and block size.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int channels : { 1, 2 })
            for (const int blockSize : { 1, 17, 256, 4096 })
            {
                auto instance = host.create (rate, blockSize);
                ASSERT_NE (instance, nullptr);
                juce::AudioProcessor::BusesLayout layout;
                layout.outputBuses.add (channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
                // A single output bus must be accepted both as mono and as stereo.
                ASSERT_TRUE (instance->setBusesLayout (layout)) << channels;
                instance->prepareToPlay (rate, blockSize);

                juce::AudioBuffer<float> buffer (channels, blockSize);
                juce::MidiBuffer midi;
                float peak = 0.0f;
                // 0.3 s rounded up to whole blocks: at 44100 Hz total is 13230, so block size 4096
                // renders 4 blocks (16384 samples) and block size 17 renders 779.
                const int total = (int) (rate * 0.3);
                for (int done = 0; done < total; done += blockSize)
                {
                    midi.clear();
                    // Only the first block carries the note-on (channel 1, note 60, velocity 0.9)
                    // at sample 0; later blocks get an empty MIDI buffer.
                    if (done == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
                    buffer.clear();
                    instance->processBlock (buffer, midi);
                    ASSERT_TRUE (allSamplesClean (buffer));
                    // The peak is read from channel 0 only, over the whole block.
                    peak = std::max (peak, buffer.getMagnitude (0, 0, blockSize));
                }
                EXPECT_GT (peak, 0.01f) << rate << " Hz, " << channels << " channels, block " << blockSize;
                instance->releaseResources();
            }
}

TEST (HostInstrument, StateRestoresIntoAFreshInstanceByteForByte)
{
    PluginHost host;
    // Fixed seed, so every run sets the same values.
    std::mt19937 rng (21);
    for (int round = 0; round < 3; ++round)
    {
        auto first = host.create();
        ASSERT_NE (first, nullptr);
        // Every parameter, the VST3 layer's extras included, gets a value k/1000 with k in
        // 0..1000.
        for (auto* p : first->getParameters())
            p->setValueNotifyingHost ((float) (rng() % 1001) / 1000.0f);
        const auto saved = stateOf (*first);

        auto second = host.create();
        // The state goes into a separate instance, so only what the saved block carries can make
        // the two agree.
        second->setStateInformation (saved.getData(), (int) saved.getSize());
        // The host's own copy of a stepped value is not snapped, so values compare by their texts.
        for (int i = 0; i < hostCount; ++i)
        {
            auto* a = first->getParameters()[i];
            auto* b = second->getParameters()[i];
            EXPECT_EQ (b->getText (b->getValue(), 1024), a->getText (a->getValue(), 1024)) << a->getName (1024);
        }
        // Saving the restored instance must give the same bytes again.
        EXPECT_EQ (stateOf (*second), saved);
    }
}

TEST (HostInstrument, RestoringOverArbitraryValuesGivesEveryParameterTheStatesValue)
{
    // VST3 lets a host write any normalised value, 0.447 on a switch too; after a restore every
    // parameter reports what the state holds, as a fresh instance restoring it does.
    PluginHost host;
    std::mt19937 rng (58);
    std::uniform_real_distribution<float> normalised (0.0f, 1.0f);
    // Sets only the instrument's own parameters, each to a uniform value in [0, 1) that need not
    // lie on a step.
    auto scatter = [&] (juce::AudioPluginInstance& instance) {
        for (int i = 0; i < hostCount; ++i)
            instance.getParameters()[i]->setValueNotifyingHost (normalised (rng));
    };

    for (int round = 0; round < 5; ++round)
    {
        auto instance = host.create();
        ASSERT_NE (instance, nullptr);
        scatter (*instance);
        const auto saved = stateOf (*instance);

        // A fresh instance restoring the saved state is the reference the scattered one must
        // match.
        auto fresh = host.create();
        fresh->setStateInformation (saved.getData(), (int) saved.getSize());

        // Scatters again, so the restore has to replace arbitrary, off-step values rather than
        // ones already equal to the state.
        scatter (*instance);
        instance->setStateInformation (saved.getData(), (int) saved.getSize());
        for (int i = 0; i < hostCount; ++i)
        {
            auto* restored = instance->getParameters()[i];
            // Exact float equality with the fresh instance, which is stricter than the text
            // comparison of the previous test.
            EXPECT_EQ (restored->getValue(), fresh->getParameters()[i]->getValue()) << restored->getName (1024);
            // Parameters with two steps act as switches and must land exactly on 0 or 1.
            if (restored->getNumSteps() == 2)
            {
                EXPECT_TRUE (restored->getValue() == 0.0f || restored->getValue() == 1.0f) << restored->getName (1024);
            }
        }
        EXPECT_EQ (stateOf (*instance), saved);
    }
}

TEST (HostInstrument, HostileStatesLeaveAPlayableInstrument)
{
    PluginHost host;
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);

    // An empty state, short and garbled binary text, XML whose values read "nan" and "inf", and
    // XML with an unexpected root tag.
    const juce::String bad[] = {
        "", "VC2!", "VC2!\x7f\x7f\x7f\x7f<Parameters/>",
        "<Parameters><PARAM id=\"Volume\" value=\"nan\"/><PARAM id=\"Drive\" value=\"inf\"/></Parameters>",
        "<Other/>",
    };
    for (const auto& text : bad)
    {
        // Entries that are not XML go in as their raw UTF-8 bytes; the empty string gives a
        // zero-size block.
        juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // Entries starting with '<' are parsed and wrapped by copyXmlToBinary, the binary form
        // JUCE's getXmlFromBinary reads.
        if (text.startsWith ("<"))
        {
            block.reset();
            juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
        }
        // All states go to the same instance one after another, so each must leave it usable for
        // the next and for the playing below.
        instance->setStateInformation (block.getData(), (int) block.getSize());
    }

    // Every parameter, extras included, must hold a finite normalised value.
    for (auto* p : instance->getParameters())
        ASSERT_TRUE (std::isfinite (p->getValue()));

    instance->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Note 64 is sent only in the first of 20 blocks of 512 samples; the peak is taken over all
    // channels.
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 0);
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        instance->processBlock (buffer, midi);
        midi.clear();
        ASSERT_TRUE (allSamplesClean (buffer));
        peak = std::max (peak, buffer.getMagnitude (0, 512));
    }
    EXPECT_GT (peak, 0.01f);
}

TEST (HostInstrument, LargeBlocksRandomAutomationAndMidiStayClean)
{
    // A VST3 host never passes more samples than it announced (the plug-in layer renders into
    // scratch memory of that size), so the announced size is large: the blocks far exceed the
    // engine's own blocks. Blocks beyond the prepared size are covered in-process.
    PluginHost host;
    auto instance = host.create (48000.0, 16384);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 16384);

    std::mt19937 rng (77);
    auto& parameters = instance->getParameters();
    juce::MidiBuffer midi;

    for (int block = 0; block < 300; ++block)
    {
        // Every tenth block, block 0 included, is 8192 to 9191 samples and the rest are 1 to 1024,
        // so all stay under the prepared 16384.
        const int n = block % 10 == 0 ? 8192 + (int) (rng() % 1000) : 1 + (int) (rng() % 1024);
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        midi.clear();
        for (int e = 0; e < 4; ++e)
        {
            // Four events per block at random positions inside it: channels 1 to 3, notes 30 to
            // 99, velocities 1 to 127, pitch wheel 0 to 16383, or controller 1 on channel 1.
            const int position = (int) (rng() % (unsigned) n);
            switch (rng() % 4)
            {
                case 0: midi.addEvent (juce::MidiMessage::noteOn (1 + (int) (rng() % 3), 30 + (int) (rng() % 70), (juce::uint8) (1 + rng() % 127)), position); break;
                case 1: midi.addEvent (juce::MidiMessage::noteOff (1 + (int) (rng() % 3), 30 + (int) (rng() % 70)), position); break;
                case 2: midi.addEvent (juce::MidiMessage::pitchWheel (1 + (int) (rng() % 3), (int) (rng() % 16384)), position); break;
                default: midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (int) (rng() % 128)), position); break;
            }
        }
        // Six random parameters per block from the whole list, extras included, set with setValue
        // so the host is not notified.
        for (int k = 0; k < 6; ++k)
            parameters[(int) (rng() % (unsigned) parameters.size())]->setValue ((float) (rng() % 1001) / 1000.0f);

        instance->processBlock (buffer, midi);
        ASSERT_TRUE (allSamplesClean (buffer)) << "block " << block;
    }
}

