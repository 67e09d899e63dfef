#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// What hosts store in projects and automation: every parameter as the host sees it and the
// state of a fresh instance. Both must stay byte for byte what earlier builds showed; the
// fixtures were written by a build before the parameters were declared from one table.
namespace
{
    std::string describeParameters (juce::AudioPluginInstance& instance)
    {
        // The instrument's own parameters and the VST3 layer's bypass switch after them; the
        // layer's MIDI controller parameters that follow are only counted.
        constexpr int describedCount = 179;
        const auto& parameters = instance.getParameters();
        std::string text = "count " + std::to_string (parameters.size()) + "\n";
        for (auto* p : parameters)
        {
            if (p->getParameterIndex() >= describedCount)
                break;
            const auto textAt = [p] (float value) { return p->getText (value, 1024).toStdString(); };
            text += std::to_string (p->getParameterIndex()) + "|" + p->getName (1024).toStdString() + "|" + p->getLabel().toStdString() + "|"
                    + std::to_string (p->getNumSteps()) + "|" + (p->isDiscrete() ? "discrete" : "continuous") + "|"
                    + (p->isBoolean() ? "boolean" : "-") + "|" + (p->isAutomatable() ? "automatable" : "-") + "|"
                    + juce::String (p->getDefaultValue(), 9).toStdString() + "|" + textAt (p->getDefaultValue()) + "|"
                    + textAt (0.0f) + "|" + textAt (0.25f) + "|" + textAt (0.5f) + "|" + textAt (1.0f) + "\n";
        }
        return text;
    }

    std::string readFile (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    // Compares with the fixture; on a difference the actual bytes go to the build folder, so a
    // person can see what changed.
    void expectSameAsFixture (const std::string& actual, const std::string& name)
    {
        const auto expected = readFile (std::string (ILVEX_HOST_FIXTURES) + "/" + name);
        if (actual == expected)
            return;
        juce::File (ILVEX_HOST_TEST_OUTPUT).createDirectory();
        const auto written = std::string (ILVEX_HOST_TEST_OUTPUT) + "/" + name;
        std::ofstream (written, std::ios::binary) << actual;
        ADD_FAILURE() << name << (expected.empty() ? " is missing" : " differs from its fixture")
                      << "; this build's version is in " << written;
    }
}

TEST (HostFixture, HostVisibleParametersAreByteIdenticalToTheFixture)
{
    PluginHost host;
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);
    expectSameAsFixture (describeParameters (*instance), "host_parameters.txt");
}

TEST (HostFixture, AFreshInstancesStateIsByteIdenticalToTheFixture)
{
    PluginHost host;
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    expectSameAsFixture (std::string ((const char*) state.getData(), state.getSize()), "default_state.bin");
}
