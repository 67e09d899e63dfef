/*
 * Checks that the built VST3 bundle loads through PluginHost. The tests cover its scanned
 * description (name, manufacturer, instrument flag, format, and version against the build's
 * version macro), its buses and MIDI flags, a parameter named Volume, and finite output from a
 * note. Each test makes its own PluginHost and instance.
 */
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

TEST (HostLoad, FindsOneInstrumentInTheBundle)
{
    PluginHost host;
    const auto* description = host.description();
    // A null description means scanning the bundle found no plug-in types; the path is printed to
    // show where it looked.
    ASSERT_NE (description, nullptr) << "no plug-in found in " << ILVEX_VST3_PATH;
    EXPECT_EQ (description->name, "Keltro Ilvex");
    EXPECT_EQ (description->manufacturerName, "Keltro");
    EXPECT_TRUE (description->isInstrument);
    EXPECT_EQ (description->pluginFormatName, "VST3");
    // The one version number of the build, the same the editor's header shows.
    EXPECT_EQ (description->version, ILVEX_PROJECT_VERSION);
}

TEST (HostLoad, InstanceHasOneOutputBusAndTakesMidi)
{
    PluginHost host;
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getBusCount (true), 0);
    // No input buses and exactly one output bus, named Output, with two channels in the default
    // layout.
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST (HostLoad, ShowsTheKernelsParametersByIdentifier)
{
    PluginHost host;
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);

    // VST3 hosts address parameters by hashed numbers; the identifier is the parameter's name.
    bool foundVolume = false;
    // Scans every parameter; one named Volume is enough.
    for (auto* parameter : instance->getParameters())
        foundVolume = foundVolume || parameter->getName (1024) == "Volume";
    EXPECT_TRUE (foundVolume);
}

TEST (HostLoad, RendersFiniteAudio)
{
    PluginHost host;
    auto instance = host.create (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The note-on sits at sample 10 of the first block only; every sample of both channels must be
    // finite in each of the 20 blocks.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        midi.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
    instance->releaseResources();
}
