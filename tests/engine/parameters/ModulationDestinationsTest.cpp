/*
 * Checks the per-source modulation destination lists: their contents and order, each entry's
 * depth, limits and centring, and the per-source cache. It also checks which destinations bind to
 * host parameters and which to a voice's own buffers, and that each kernel instance binds its own
 * copies of the lists. allDestinationNames is the reference order every list is compared against.
 * The last test builds the lists on two threads at once.
 */
#include "engine/kernel/FmDSPKernel.h"
#include "engine/parameters/FmParameterList.h"
#include "engine/parameters/ModulationDestinations.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    // The full list in stored order: presets keep a destination by its name.
    const std::vector<std::string> allDestinationNames {
        "None", "Pitch", "VibratoAmount", "Feedback", "Algorithm", "Volume", "Pan",
        "Operator1Coarse", "Operator1Fine", "Operator1FixedFrequency", "Operator1Multiplier", "Operator1Volume",
        "Operator2Coarse", "Operator2Fine", "Operator2FixedFrequency", "Operator2Multiplier", "Operator2Volume",
        "Operator3Coarse", "Operator3Fine", "Operator3FixedFrequency", "Operator3Multiplier", "Operator3Volume",
        "Operator4Coarse", "Operator4Fine", "Operator4FixedFrequency", "Operator4Multiplier", "Operator4Volume",
        "Drive", "WaveshaperBlend", "WaveshaperOffset", "WaveshaperDepth", "WaveshaperPeriod", "WaveshaperStrength",
        "FilterCutoff", "FilterResonance",
        "Lfo2FreeRate", "Lfo2Amount1", "Lfo2Amount2",
        "Lfo1FreeRate", "Lfo1Amount1", "Lfo1Amount2",
        "EnvelopeAmount1", "EnvelopeAmount2", "TimeRatio",
        "MotionSeqAmount1", "MotionSeqAmount2",
    };

    struct SourceCase
    {
        int source;
        std::size_t length;
        std::vector<std::string> ownPrefixes;   // what the source itself drives
    };

    // Each source's list stops just before its own controls. Lfo2's 35 entries end at
    // FilterResonance, Lfo1's 38 include the three Lfo2 entries, and so on up to the MIDI
    // controls, which get all 46.
    const SourceCase sourceCases[] = {
        { ModulationSource::lfo2, 35, { "Lfo2" } },
        { ModulationSource::lfo1, 38, { "Lfo1" } },
        { ModulationSource::envelope, 41, { "Envelope" } },
        { ModulationSource::motionSequencer, 44, { "MotionSeq" } },
        { ModulationSource::midiControls, 46, { "ModWheel", "Pressure", "Slide" } },
    };

    const ModulationDestination* findEntry (const ModulationDestinationList& list, const std::string& name)
    {
        for (const auto& entry : list.entries)
            if (entry.name == name)
                return &entry;
        return nullptr;
    }

    std::vector<const Parameter*> destinationParameters (const ParameterList& list)
    {
        std::vector<const Parameter*> result;
        for (const auto* p : list.hostParameters)
            if (p->destinations != nullptr)
                result.push_back (p);
        return result;
    }
}

TEST (ModulationDestinations, EachSourceOffersAPrefixOfTheFullListWithoutItsOwnControls)
{
    for (const auto& c : sourceCases)
    {
        SCOPED_TRACE (c.source);
        const auto built = buildModulationDestinations (c.source);
        const auto& cached = getModulationDestinations (c.source);

        ASSERT_EQ (built.entries.size(), c.length);
        ASSERT_EQ (cached.entries.size(), c.length);
        // Every built list is expected to carry a pitch depth of 0.12, whatever the source.
        EXPECT_FLOAT_EQ (built.pitchDepth, 0.12f);

        for (std::size_t i = 0; i < c.length; ++i)
        {
            EXPECT_EQ (built.entries[i].name, allDestinationNames[i]);
            EXPECT_EQ (cached.entries[i].name, allDestinationNames[i]);
            // The cached lists are shared by every caller, so none of their entries may be bound
            // to a parameter.
            EXPECT_EQ (cached.entries[i].parameter, nullptr);
            // rfind at position 0 tests for a prefix, so no entry may begin with one of the
            // source's own prefixes.
            for (const auto& prefix : c.ownPrefixes)
                EXPECT_NE (built.entries[i].name.rfind (prefix, 0), 0u) << built.entries[i].name;
        }
    }
}

TEST (ModulationDestinations, DepthsLimitsAndCentring)
{
    struct RowCase
    {
        const char* name;
        float depth, minimum, maximum;
        bool centred;
    };

    const RowCase rows[] = {
        { "None", 0.0f, 0.0f, 1.0f, false },
        { "Pitch", 0.12f, 0.0f, 1000.0f, false },
        { "VibratoAmount", 0.005f, 0.0f, 1.0f, false },
        { "Volume", 0.01f, 0.0f, 2.0f, true },
        { "Pan", 0.01f, -1.0f, 1.0f, true },
        { "Operator3Coarse", 0.6f, 0.0f, 1.0f, false },
        { "Operator3Fine", 0.5f, 0.0f, 1.0f, false },
        { "Operator3FixedFrequency", 5.0f, 0.0f, 1.0f, false },
        { "Operator3Multiplier", 0.005f, 0.0f, 1.0f, false },
        { "Operator3Volume", 0.01f, 0.0f, 1.0f, false },
        { "FilterCutoff", 1.0f, 0.0f, 1.0f, false },
        { "MotionSeqAmount2", 1.0f, 0.0f, 1.0f, false },
    };

    // The MIDI controls list is the full one, so every row below can be found in it.
    const auto list = buildModulationDestinations (ModulationSource::midiControls);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto* entry = findEntry (list, row.name);
        ASSERT_NE (entry, nullptr);
        EXPECT_FLOAT_EQ (entry->depth, row.depth);
        EXPECT_FLOAT_EQ (entry->minimum, row.minimum);
        EXPECT_FLOAT_EQ (entry->maximum, row.maximum);
        EXPECT_EQ (entry->centred, row.centred);
        // Freshly built entries carry no bound buffer or buffer list.
        EXPECT_EQ (entry->buffer, nullptr);
        EXPECT_EQ (entry->bufferList, nullptr);
    }
}

TEST (ModulationDestinations, CacheHandsOutOneListPerSource)
{
    for (int s = 0; s < ModulationSource::count; ++s)
        EXPECT_EQ (&getModulationDestinations (s), &getModulationDestinations (s));
    EXPECT_NE (&getModulationDestinations (0), &getModulationDestinations (1));
    EXPECT_THROW (getModulationDestinations (ModulationSource::count), std::out_of_range);
    EXPECT_THROW (getModulationDestinations (-1), std::out_of_range);
}

TEST (ModulationDestinations, EveryParameterDestinationNamesAHostParameter)
{
    const FmParameterList list;
    for (const auto& name : allDestinationNames)
    {
        SCOPED_TRACE (name);
        const bool namesAParameter = list.findHostParameter (name) != nullptr;
        // Volume does name a host parameter, the master volume, yet the next test shows the Volume
        // destination binding to no parameter.
        EXPECT_EQ (namesAParameter, name != "None" && name != "Pitch" && name != "Pan");
    }
}

TEST (ModulationDestinations, VoiceBuffersBindToNoParameter)
{
    struct NameCase
    {
        const char* destination;
        const char* parameter;
    };

    const NameCase cases[] = {
        { "None", "" }, { "Pitch", "" }, { "Volume", "" }, { "Pan", "" },
        { "Operator1Volume", "Operator1Volume" }, { "FilterCutoff", "FilterCutoff" }, { "TimeRatio", "TimeRatio" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (destinationParameterName (c.destination), c.parameter) << c.destination;
        // An empty parameter name marks a destination written into the voice's own buffers. Every
        // other destination is bound to the parameter of the same name.
        EXPECT_EQ (isVoiceBufferDestination (c.destination), *c.parameter == '\0') << c.destination;
    }
}

// Every bound entry must point at this kernel's own parameter of that name, except the voice's
// own buffers: "Volume" is the voice level and must not reach the master volume.
TEST (ModulationDestinations, KernelBindsEntriesToItsOwnParameters)
{
    FmDSPKernel kernel;
    const auto& list = *kernel.getParameterList();

    for (const auto* p : destinationParameters (list))
    {
        SCOPED_TRACE (p->name);
        for (const auto& entry : p->destinations->entries)
        {
            // Voice buffer destinations stay unbound. Every other entry must point at this
            // kernel's parameter with the same name.
            if (isVoiceBufferDestination (entry.name))
                EXPECT_EQ (entry.parameter, nullptr) << entry.name;
            else
                EXPECT_EQ (entry.parameter, list.findHostParameter (entry.name)) << entry.name;
        }
    }
}

TEST (ModulationDestinations, VolumeDestinationDoesNotFlagTheMasterVolume)
{
    struct FlagCase
    {
        const char* destination;
        int flaggedId;
        bool flagged;
    };

    const FlagCase cases[] = {
        { "Volume", 0, false },
        { "Operator1Volume", 36, true },
    };

    FmDSPKernel kernel;
    ParameterBufferList buffers;
    const auto* wheel = kernel.getParameterList()->findHostParameter ("ModWheelDestination1");
    ASSERT_NE (wheel, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.destination);
        const auto& names = wheel->choiceNames;
        // The destination's position in the wheel's choice names is the value set on the wheel's
        // destination parameter.
        const auto index = std::find (names.begin(), names.end(), c.destination) - names.begin();
        kernel.setParameter (wheel->id, (float) index, 0);
        // Display values are published before the flag for the case's id is read. Choosing Volume
        // must leave id 0 unflagged, while Operator1Volume must flag id 36.
        kernel.publishDisplayValues (buffers);
        EXPECT_EQ (kernel.readDisplayFlag (c.flaggedId), c.flagged);
    }
}

// The kernel writes bound parameters into the lists its destination parameters point at. Those
// lists must belong to the instance, or destroying one instance leaves another reading freed
// memory through the shared entries.
TEST (ModulationDestinations, EachInstanceOwnsTheListsItBinds)
{
    auto first = std::make_unique<FmDSPKernel>();
    FmDSPKernel second;
    const auto& secondList = *second.getParameterList();
    const auto firstParameters = destinationParameters (*first->getParameterList());
    const auto secondParameters = destinationParameters (secondList);
    ASSERT_EQ (firstParameters.size(), secondParameters.size());

    for (std::size_t i = 0; i < secondParameters.size(); ++i)
    {
        // Each instance's destination parameters must point at distinct lists, and none of them at
        // the shared per-source lists.
        EXPECT_NE (firstParameters[i]->destinations, secondParameters[i]->destinations);
        for (int s = 0; s < ModulationSource::count; ++s)
            EXPECT_NE (secondParameters[i]->destinations, &getModulationDestinations (s));
    }

    // Destroying the first instance must leave the second's bindings pointing at its own live
    // parameters.
    first.reset();

    for (const auto* p : secondParameters)
        for (const auto& entry : p->destinations->entries)
            if (entry.parameter != nullptr)
            {
                // Looking the parameter up by its id in the second list must return the same
                // pointer.
                EXPECT_EQ (entry.parameter, secondList.getParameter (entry.parameter->id)) << entry.name;
            }

    // The shared per-source lists stay unbound even after two kernels have bound their own.
    for (int s = 0; s < ModulationSource::count; ++s)
        for (const auto& entry : getModulationDestinations (s).entries)
            EXPECT_EQ (entry.parameter, nullptr) << entry.name;
}

TEST (ModulationDestinations, TablesBuiltOnTwoThreadsAgree)
{
    const auto names = []
    {
        const FmParameterList list;
        return list.findHostParameter ("ModWheelDestination1")->choiceNames;
    };

    // std::launch::async runs each build on its own thread, so the two lists are built
    // concurrently.
    auto a = std::async (std::launch::async, names);
    auto b = std::async (std::launch::async, names);
    const auto first = a.get();
    EXPECT_EQ (first, b.get());
    // The mod wheel destination offers the full list in stored order.
    EXPECT_EQ (first, allDestinationNames);
}
