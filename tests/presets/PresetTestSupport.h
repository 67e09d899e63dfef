#pragma once

#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A parameter of every kind the preset format treats differently: numbers, a modulation
// destination stored by name, and two parameters whose files hold their display text.
class PresetTestParameterList : public ParameterList
{
public:
    enum Id
    {
        volume,
        filterCutoff,
        lfoDestination,
        waveform,  // text in presets, named choices
        octave,    // text in presets, plain integers from -2
        meter,     // display only
        count
    };

    PresetTestParameterList() : ParameterList (count)
    {
        for (const char* name : { "None", "Pitch", "Pan", "FilterCutoff" })
        {
            ModulationDestination destination;
            destination.name = name;
            destinationList.entries.push_back (destination);
        }

        addParameter (volume, "Volume", -70.0f, 6.0f, 0.0f, ParameterKind::Decibels);
        addParameter (filterCutoff, "FilterCutoff", 20.0f, 20000.0f, 1000.0f, ParameterKind::Hertz);
        addRangedParameter (lfoDestination, "Lfo1Destination", makeDestinationRange (&destinationList), 0.0f);

        ParameterRange waveforms = makeNumericRange (0.0f, 2.0f, ParameterKind::Integer, { ParameterFlag::TextInPresets });
        waveforms.choiceNames = { "Sine", "Saw", "Square" };
        addRangedParameter (waveform, "Waveform", waveforms, 0.0f);

        addParameter (octave, "Octave", -2.0f, 2.0f, 1.0f, ParameterKind::Integer, { ParameterFlag::TextInPresets });
        addUIParameter (meter, "Meter", 1);
    }

    std::vector<std::int64_t> getGlobalParameterIds() const override { return {}; }

private:
    ModulationDestinationList destinationList;
};

// The host parameter state as the processor keeps it: one "PARAM" child per host parameter,
// ordered by identifier, every value at its default.
inline juce::ValueTree makeDefaultState (const ParameterList& list)
{
    std::vector<const Parameter*> sorted (list.hostParameters.begin(), list.hostParameters.end());
    std::sort (sorted.begin(), sorted.end(), [] (auto* a, auto* b) { return a->name < b->name; });

    juce::ValueTree state ("Parameters");
    for (const auto* p : sorted)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", juce::String (p->name), nullptr);
        child.setProperty ("value", (double) p->clampToRange (p->defaultValue), nullptr);
        state.appendChild (child, nullptr);
    }
    return state;
}

inline double stateValue (const juce::ValueTree& state, const juce::String& id)
{
    return state.getChildWithProperty ("id", id).getProperty ("value");
}

inline void setStateValue (juce::ValueTree& state, const juce::String& id, double value)
{
    state.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);
}

inline juce::String bytesToString (const juce::MemoryBlock& bytes)
{
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

// A folder below the system's temporary folder, removed with everything in it.
struct TemporaryFolder
{
    TemporaryFolder()
        // A random name: tests run in parallel processes, which must never share a folder.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("ilvex-presets-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File folder;
};

// The processor's side of the manager: a parameter state and a settings store in memory.
class FakeProcessor : public PresetManagerDelegate
{
public:
    explicit FakeProcessor (const ParameterList& listToUse)
        : list (listToUse), state (makeDefaultState (listToUse))
    {
    }

    void loadState (juce::ValueTree newState) override
    {
        state = newState;
        ++loads;
    }

    void storeFavourites (juce::String text) override { favourites = text; }

    void restoreFavourites() override
    {
        ++restores;
        if (manager != nullptr && favourites.isNotEmpty())
            manager->loadFavourites (favourites);
    }

    ParameterList* getParameterList() override { return const_cast<ParameterList*> (&list); }
    juce::ValueTree copyState() override { return state.createCopy(); }

    const ParameterList& list;
    juce::ValueTree state;
    juce::String favourites;
    PresetManager* manager = nullptr;
    int loads = 0;
    int restores = 0;
};
