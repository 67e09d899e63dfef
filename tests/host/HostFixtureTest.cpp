#include "tests/host/PluginHost.h"

#include "engine/parameters/FmParameterTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

// What hosts store in projects and automation: every parameter as the host sees it and the
// state of a fresh instance. Both must stay byte for byte what earlier builds showed, but for
// what a new parameter adds (docs/adding-a-parameter.md); the fixtures were written by a build
// before the parameters were declared from one table.
namespace
{
    std::string describeParameters (juce::AudioPluginInstance& instance)
    {
        // The instrument's own parameters and the VST3 layer's bypass switch after them; the
        // layer's MIDI controller parameters that follow are only counted.
        constexpr int describedCount = (int) fmHostParameterCount + 1;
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
    // person can see what changed. `readable` turns the fixture and this build's bytes into
    // text that says what differs, for bytes a person cannot read.
    void expectSameAsFixture (const std::string& actual, const std::string& name,
                              const std::function<std::string (const std::string&, const std::string&)>& readable = {})
    {
        const auto expected = readFile (std::string (ILVEX_HOST_FIXTURES) + "/" + name);
        if (actual == expected)
            return;
        juce::File (ILVEX_HOST_TEST_OUTPUT).createDirectory();
        const auto written = std::string (ILVEX_HOST_TEST_OUTPUT) + "/" + name;
        std::ofstream (written, std::ios::binary) << actual;
        ADD_FAILURE() << name << (expected.empty() ? " is missing" : " differs from its fixture")
                      << "; this build's version is in " << written << (readable ? "\n" + readable (expected, actual) : "");
    }

    // The instrument's own state inside a host's: the VST3 layer keeps it as the base-64 text of
    // its component state.
    std::unique_ptr<juce::XmlElement> instrumentStateIn (const std::string& hostState)
    {
        const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.data(), (int) hostState.size());
        const auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
        juce::MemoryBlock inner;
        if (component == nullptr || ! inner.fromBase64Encoding (component->getAllSubText()))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
    }

    // Every attribute of the instrument's state and of each of its parameters, one a line.
    std::set<std::string> stateLines (const std::string& hostState)
    {
        std::set<std::string> lines;
        const auto state = instrumentStateIn (hostState);
        if (state == nullptr)
            return lines;
        for (int a = 0; a < state->getNumAttributes(); ++a)
            lines.insert ((state->getAttributeName (a) + "=" + state->getAttributeValue (a)).toStdString());
        for (const auto* child : state->getChildIterator())
            for (int a = 0; a < child->getNumAttributes(); ++a)
                if (child->getAttributeName (a) != "id")
                    lines.insert ((child->getStringAttribute ("id") + " " + child->getAttributeName (a) + "="
                                   + child->getAttributeValue (a))
                                      .toStdString());
        return lines;
    }

    // The lines of the instrument's state only the fixture has (-) and only this build has (+).
    std::string stateDifferences (const std::string& expected, const std::string& actual)
    {
        const auto before = stateLines (expected), after = stateLines (actual);
        std::string text = "the instrument's state, fixture (-) against this build (+):";
        for (const auto& line : before)
            if (after.count (line) == 0)
                text += "\n- " + line;
        for (const auto& line : after)
            if (before.count (line) == 0)
                text += "\n+ " + line;
        return text;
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
    expectSameAsFixture (std::string ((const char*) state.getData(), state.getSize()), "default_state.bin", stateDifferences);
}
