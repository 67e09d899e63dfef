/*
 * Tests the builder that turns preset source text into the factory library. parseSourceText adds
 * pack, template and preset blocks to a Sources object; resolveSettings flattens a block and its
 * "from:" parents into identifier-to-value settings; resolveValue turns one setting into a number
 * through the FmParameterList; buildLibrary applies library-wide rules, and writeArchive produces
 * the archive bytes. Mistakes must raise SourceError, and the last test requires that building
 * from the real sources reproduce the compiled archive byte for byte.
 */
#include "engine/parameters/FmParameterList.h"
#include "resources/IlvexResources.h"
#include "tools/factory/FactoryBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{
    const juce::String packHeader = "pack\n"
                                    "    folder: Test Pack\n"
                                    "    name: Test Pack\n"
                                    "    description: For tests.\n"
                                    "    art: rings #000000 #ffffff #ff0000\n";

    // The settings a preset made of `body` resolves to, by identifier.
    std::map<juce::String, juce::String> settingsOf (const juce::String& body)
    {
        // Resolves only the last block, which is the probe preset, and keeps each setting's value
        // text.
        Factory::Sources sources;
        Factory::parseSourceText (sources, packHeader + "preset Probe [keys]\n" + body + "\n", "test.txt", true);
        std::map<juce::String, juce::String> values;
        for (const auto& [identifier, setting] : Factory::resolveSettings (sources, sources.blocks.back()))
            values[identifier] = setting.value;
        return values;
    }

    // A pack file of `count` presets named "Preset 1" and so on, each with the given header tail
    // and body, and one extra preset `extra` when it is not empty.
    juce::String packOf (int count, const juce::String& extra)
    {
        // Every preset gets a valid category and a valid Volume, so only the extra text can make a
        // build fail.
        juce::String text = packHeader;
        for (int i = 1; i <= count; ++i)
            text << "preset Preset " << i << " [keys]\n    Volume=-3\n";
        return text + extra;
    }

    // Only the listed identifiers are checked, so a line may also yield others.
    struct ExpansionCase
    {
        const char* line;
        std::map<juce::String, juce::String> expected;
    };

    struct ValueCase
    {
        const char* identifier;
        const char* value;
        double expected;
    };
}

// Shorthand lines expand to several parameters: an operator prefix names the operator, "Op*"
// reaches all four, and the four envelope numbers are attack, decay, sustain and release, so "Op2:
// Ratio=3.5" gives Operator2Coarse "#3" and Operator2Fine "#0.5".
TEST (FactorySources, SettingLinesExpandToParameterIdentifiers)
{
    const std::vector<ExpansionCase> cases {
        { "    Algorithm=7 Feedback=20   # a comment", { { "Algorithm", "7" }, { "Feedback", "20" } } },
        { "    Op2: Ratio=3.5 Volume=-14",
          { { "Operator2Mode", "#0" }, { "Operator2Coarse", "#3" }, { "Operator2Fine", "#0.5" }, { "Operator2Volume", "-14" } } },
        { "    Op1: Ratio=0.75", { { "Operator1Mode", "#0" }, { "Operator1Coarse", "#0" }, { "Operator1Fine", "#0.25" } } },
        { "    Op3: Ratio=1.004", { { "Operator3Mode", "#0" }, { "Operator3Coarse", "#1" }, { "Operator3Fine", "#0.004" } } },
        { "    Op4: Fixed=5400",
          { { "Operator4Mode", "#1" }, { "Operator4FixedFrequency", "#540" }, { "Operator4Multiplier", "#4" } } },
        { "    Op1: Fixed=3",
          { { "Operator1Mode", "#1" }, { "Operator1FixedFrequency", "#30" }, { "Operator1Multiplier", "#2" } } },
        { "    Op*Amp: 1 2 0.5 4",
          { { "Operator1AmpAttack", "1" }, { "Operator2AmpDecay", "2" }, { "Operator3AmpSustain", "0.5" }, { "Operator4AmpRelease", "4" } } },
        { "    FilterEnv: 2 300 0.2 150",
          { { "FilterAttack", "2" }, { "FilterDecay", "300" }, { "FilterSustain", "0.2" }, { "FilterRelease", "150" } } },
        { "    Envelope: 2 55 0 60 Destination1=Pitch", { { "EnvelopeAttack", "2" }, { "EnvelopeRelease", "60" }, { "EnvelopeDestination1", "Pitch" } } },
        { "    MotionSeq: StepsPerBeat=\"16th T.\" Length=3", { { "MotionSeqStepsPerBeat", "16th T." }, { "MotionSeqLength", "3" } } },
        { "    steps: 0.1 0.25", { { "MotionSeqStep01", "0.1" }, { "MotionSeqStep02", "0.25" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto settings = settingsOf (c.line);
        for (const auto& [identifier, value] : c.expected)
        {
            // An assertion, so a missing identifier is reported instead of letting at() throw.
            ASSERT_EQ (settings.count (identifier), 1u) << identifier;
            EXPECT_EQ (settings.at (identifier), value) << identifier;
        }
    }
}

// Template b is applied after a, so its Volume of -2 replaces a's -1, and the child's own
// Algorithm of 5 replaces a's 2.
TEST (FactorySources, ParentsApplyInOrderAndTheBlocksOwnSettingsWin)
{
    Factory::Sources sources;
    Factory::parseSourceText (sources, "template a\n    Volume=-1 Algorithm=2\ntemplate b\n    Volume=-2\n", "templates.txt", false);
    Factory::parseSourceText (sources, packHeader + "preset Child [keys]\n    Algorithm=5\n    from: a, b\n", "pack.txt", true);

    const auto settings = Factory::resolveSettings (sources, sources.blocks.back());
    EXPECT_EQ (settings.at ("Volume").value, "-2");
    EXPECT_EQ (settings.at ("Algorithm").value, "5");
}

// Each value is text in the source; named choices and rates resolve to the number the parameter
// table gives them, and "#1" is taken as written where "10" resolves to 4.
TEST (FactorySources, ValuesResolveThroughTheParameterTable)
{
    const FmParameterList parameters;
    const std::vector<ValueCase> cases {
        { "Volume", "-6", -6.0 },
        { "Lfo1Destination1", "FilterCutoff", 33.0 },
        { "ArpeggiatorSyncRate", "1/16", 3.0 },
        { "Lfo1SyncRate", "1bar", 2.0 },
        { "Operator1Coarse", "0.5", 0.0 },
        { "Operator1Coarse", "14", 14.0 },
        { "Operator1Multiplier", "10", 4.0 },
        { "Operator1Multiplier", "#1", 1.0 },
        { "MotionSeqStepsPerBeat", "16th T.", 3.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Factory::resolveValue (parameters, { c.identifier, c.value, "test" }), c.expected) << c.identifier << " = " << c.value;
}

TEST (FactorySources, MistakesAreRefusedWithTheirPlace)
{
    const FmParameterList parameters;
    const std::vector<std::pair<const char*, const char*>> badValues {
        { "Volume", "13" },                 // above the range
        { "Algorithm", "2.5" },             // not whole
        { "Lfo1Destination1", "Lfo1Amount1" }, // not offered to LFO 1
        { "NoSuchParameter", "1" },
        { "Volume", "loud" },
        { "Operator1Coarse", "49" },
    };
    // Every bad value must throw SourceError rather than being clamped or rounded.
    for (const auto& [identifier, value] : badValues)
        EXPECT_THROW (Factory::resolveValue (parameters, { identifier, value, "test" }), Factory::SourceError)
            << identifier << " = " << value;

    const std::vector<const char*> badBodies {
        "    Op2: Ratio=60",
        "    Op2Amp: 1 2 3",
        "    Volume=",
        "    from: nowhere",
        "    hand: scribbled",
    };
    for (const auto* body : badBodies)
        EXPECT_THROW (settingsOf (body), Factory::SourceError) << body;

    // Two templates naming each other must be refused rather than resolved without end.
    Factory::Sources cycle;
    Factory::parseSourceText (cycle, "template a\n    from: b\ntemplate b\n    from: a\n", "templates.txt", false);
    EXPECT_THROW (Factory::resolveSettings (cycle, cycle.blocks.front()), Factory::SourceError);

    try
    {
        settingsOf ("    Volume=-3\n    Op2Amp: 1 2 3");
        FAIL();
    }
    catch (const Factory::SourceError& error)
    {
        EXPECT_TRUE (error.message.startsWith ("test.txt:8:")) << error.message;
    }
}

TEST (FactorySources, TheLibraryRefusesPresetsThePlugInCouldNotUse)
{
    const FmParameterList parameters;
    const std::vector<std::pair<const char*, juce::String>> cases {
        { "a name with a slash", "preset Left/Right [keys]\n" },
        { "a name ending in a dot", "preset Trailing. [keys]\n" },
        { "a device name", "preset Con [keys]\n" },
        { "an unknown category", "preset Odd [brass]\n" },
        { "no category", "preset Bare\n" },
        { "categories in the legacy hand", "preset Old [keys]\n    hand: legacy\n" },
    };

    // Each bad preset joins 30 good ones, so a pack that is too small is never the reason for the
    // refusal.
    for (const auto& [what, extra] : cases)
    {
        Factory::Sources sources;
        Factory::parseSourceText (sources, packOf (30, extra), "pack.txt", true);
        EXPECT_THROW (Factory::buildLibrary (sources, parameters), Factory::SourceError) << what;
    }

    Factory::Sources fine;
    Factory::parseSourceText (fine, packOf (30, "preset Fine Name [keys, pads]\n"), "pack.txt", true);
    EXPECT_NO_THROW (Factory::buildLibrary (fine, parameters));

    Factory::Sources tooSmall;
    // With 29 presets and no extra one, the size alone must be refused.
    Factory::parseSourceText (tooSmall, packOf (29, {}), "pack.txt", true);
    EXPECT_THROW (Factory::buildLibrary (tooSmall, parameters), Factory::SourceError);
}

// The same sources give the same bytes: built here, the archive equals the one the build
// compiled into the plug-in.
TEST (FactorySources, TheArchiveIsTheSameEveryTimeItIsBuilt)
{
    const FmParameterList parameters;
    const auto sources = Factory::readSources (juce::File (ILVEX_FACTORY_SOURCES));
    const auto archive = Factory::writeArchive (Factory::buildLibrary (sources, parameters));

    // The sizes are asserted first, so memcmp never reads past the end of the shorter buffer.
    ASSERT_EQ (archive.getSize(), IlvexResources::factoryArchiveSize());
    EXPECT_EQ (std::memcmp (archive.getData(), IlvexResources::factoryArchiveData(), archive.getSize()), 0);
}
