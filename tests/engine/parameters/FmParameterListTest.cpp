/*
 * Checks the parameter list against the parameter table CSV field by field, then checks
 * identifiers, value texts, the volume curve and the randomise exclusions. readTable parses the
 * CSV into rows. Helpers turn the kind, flag and curve names into the list's constants, and turn
 * the choices column into one of four forms a parameter's choices can take. SCOPED_TRACE tags each
 * failure with the row's id and identifier, so one bad entry does not hide the others.
 */
#include "engine/parameters/FmParameterList.h"
#include "engine/kernel/PerVoiceParameters.h"
#include "engine/parameters/FmParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
    std::vector<std::string> split (const std::string& text, char separator)
    {
        std::vector<std::string> fields;
        std::stringstream stream (text);
        std::string field;
        while (std::getline (stream, field, separator))
            fields.push_back (field);
        // std::getline drops a trailing empty field, so one is appended when the text ends in the
        // separator: "a,b," gives a, b and an empty field, while empty text gives no fields.
        if (! text.empty() && text.back() == separator)
            fields.emplace_back();
        return fields;
    }

    struct Row
    {
        int id;
        std::string identifier, kind, minimum, maximum, defaultValue, flags, scale, curve;
        int display;
        std::string host;
        bool perVoice;
        std::string choices;
    };

    std::vector<Row> readTable()
    {
        // The path comes from the build through ILVEX_PARAMETER_TABLE_CSV. If the file cannot be
        // opened no rows are read, and the row count assertion fails.
        std::ifstream file (ILVEX_PARAMETER_TABLE_CSV);
        std::vector<Row> rows;
        std::string line;
        bool header = true;
        while (std::getline (file, line))
        {
            // Blank and # lines are skipped before the header check, so comments may precede the
            // header.
            if (line.empty() || line[0] == '#')
                continue;
            // std::exchange returns true only for the first remaining line, the column header, and
            // clears the flag at the same time.
            if (std::exchange (header, false))
                continue;
            const auto f = split (line, ',');
            // A row with the wrong field count is reported and skipped, which then also fails the
            // row count check.
            if (f.size() != 13)
            {
                ADD_FAILURE() << "malformed row: " << line;
                continue;
            }
            // Columns in order: id, identifier, kind, minimum, maximum, default, flags, scale,
            // curve, display size, host index, per-voice yes or no, and choices. std::stoi throws
            // on a non-numeric id or display field, ending the test with an error.
            rows.push_back ({ std::stoi (f[0]), f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], std::stoi (f[9]), f[10],
                              f[11] == "yes", f[12] });
        }
        return rows;
    }

    int kindNamed (const std::string& name)
    {
        static const std::map<std::string, int> kinds {
            { "Number", ParameterKind::Number },     { "Integer", ParameterKind::Integer },
            { "OnOff", ParameterKind::OnOff },       { "Percent", ParameterKind::Percent },
            { "Seconds", ParameterKind::Seconds },   { "Milliseconds", ParameterKind::Milliseconds },
            { "Rate", ParameterKind::Rate },         { "Hertz", ParameterKind::Hertz },
            { "Decibels", ParameterKind::Decibels },
        };
        // map::at throws std::out_of_range for an unknown name, so a kind missing from this map
        // fails the test instead of mapping to a default.
        return kinds.at (name);
    }

    int flagsNamed (const std::string& names)
    {
        static const std::map<std::string, int> bits {
            { "Stepped", ParameterFlag::Stepped },           { "LinearHertz", ParameterFlag::LinearHertz },
            { "DestinationIndex", ParameterFlag::DestinationIndex }, { "RateInHertz", ParameterFlag::RateInHertz },
            { "DisplayInUnits", ParameterFlag::DisplayInUnits },     { "DisplayFlag", ParameterFlag::DisplayFlag },
        };
        int flags = 0;
        // A lone - means no flags. Otherwise names are joined by |, so Stepped|DisplayFlag ORs the
        // two bits together.
        if (names != "-")
            for (const auto& name : split (names, '|'))
                flags |= bits.at (name);
        return flags;
    }

    ParameterCurves::Pair curveNamed (const std::string& name)
    {
        // - stands for a default-constructed pair, the curve a parameter without a named curve
        // must carry.
        static const std::map<std::string, ParameterCurves::Pair> curves {
            { "-", {} }, { "Square", ParameterCurves::square }, { "Cube", ParameterCurves::cube },
            { "Root", ParameterCurves::root }, { "Note", ParameterCurves::note },
        };
        return curves.at (name);
    }

    bool isPerVoice (int id)
    {
        // A parameter counts as per-voice only if an entry has its id and is marked per-voice; an
        // unmarked entry with that id does not count.
        return std::any_of (perVoiceParameterTable.begin(), perVoiceParameterTable.end(),
                            [id] (const PerVoiceParameter& e) { return e.id == id && e.perVoice; });
    }

    void expectChoices (const Parameter& p, const std::string& choices)
    {
        const auto* syncRate = dynamic_cast<const SyncRateParameter*> (&p);

        // The choices column takes one of four forms: empty for none, source N for the destination
        // list of source N, space-separated fractions for a sync rate, or space-separated numbers
        // for plain choice values.
        if (choices.empty())
        {
            EXPECT_TRUE (p.choiceValues.empty());
            EXPECT_TRUE (p.choiceNames.empty());
            EXPECT_EQ (p.destinations, nullptr);
            EXPECT_EQ (syncRate, nullptr);
        }
        else if (choices.rfind ("source ", 0) == 0)
        {
            // substr (7) skips the prefix "source " to read the source number.
            const auto& expected = getModulationDestinations (std::stoi (choices.substr (7)));
            ASSERT_NE (p.destinations, nullptr);
            EXPECT_TRUE (p.choiceValues.empty());
            ASSERT_EQ (p.choiceNames.size(), expected.entries.size());
            for (std::size_t i = 0; i < p.choiceNames.size(); ++i)
            {
                EXPECT_EQ (p.choiceNames[i], expected.entries[i].name);
                EXPECT_EQ (p.destinations->entries[i].name, expected.entries[i].name);
            }
        }
        else if (choices.find ('/') != std::string::npos)
        {
            ASSERT_NE (syncRate, nullptr);
            std::vector<RatePair> pairs;
            std::vector<float> values;
            for (const auto& fraction : split (choices, ' '))
            {
                const auto parts = split (fraction, '/');
                pairs.emplace_back (std::stoi (parts[0]), std::stoi (parts[1]));
                // Each fraction's value is numerator over denominator, so 3/16 must appear as
                // 0.1875 among the choice values.
                values.push_back ((float) pairs.back().first / (float) pairs.back().second);
            }
            EXPECT_EQ (syncRate->ratePairs, pairs);
            EXPECT_EQ (p.choiceValues, values);
        }
        else
        {
            std::vector<float> values;
            for (const auto& value : split (choices, ' '))
                values.push_back (std::stof (value));
            EXPECT_EQ (p.choiceValues, values);
            EXPECT_TRUE (p.choiceNames.empty());
            EXPECT_EQ (syncRate, nullptr);
        }
    }
}

// Identifiers are host IDs and preset keys, so every field here is part of a stored format.
TEST (FmParameterList, MatchesTheParameterTable)
{
    const FmParameterList list;
    const auto rows = readTable();

    ASSERT_EQ (rows.size(), (std::size_t) FmParameterList::parameterCount);
    ASSERT_EQ (list.size(), FmParameterList::parameterCount);
    ASSERT_EQ (list.hostParameters.size(), fmHostParameterCount);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.id) + " " + row.identifier);
        const auto* descriptor = list.getDescriptor (row.id);
        ASSERT_NE (descriptor, nullptr);
        EXPECT_EQ (descriptor->id, row.id);
        EXPECT_EQ (descriptor->name, row.identifier);
        EXPECT_EQ (descriptor->displaySize, row.display);
        EXPECT_EQ (isPerVoice (row.id), row.perVoice);

        const auto* p = dynamic_cast<const Parameter*> (descriptor);
        // UI rows describe descriptors that are not host parameters, so they have no host index or
        // value fields to compare.
        if (row.kind == "UI")
        {
            EXPECT_EQ (p, nullptr);
            EXPECT_NE (dynamic_cast<const ParameterUI*> (descriptor), nullptr);
            continue;
        }

        ASSERT_NE (p, nullptr);
        // The host column is this parameter's index in hostParameters, and that slot must hold
        // this very object.
        const auto host = (std::size_t) std::stoi (row.host);
        ASSERT_LT (host, list.hostParameters.size());
        EXPECT_EQ (list.hostParameters[host], p);

        EXPECT_EQ (p->kind, kindNamed (row.kind));
        // Exact float equality: each limit, default and scale must equal what std::stof reads from
        // the table text.
        EXPECT_EQ (p->minimum, std::stof (row.minimum));
        EXPECT_EQ (p->maximum, std::stof (row.maximum));
        EXPECT_EQ (p->defaultValue, std::stof (row.defaultValue));
        EXPECT_EQ (p->flags, flagsNamed (row.flags));
        EXPECT_EQ (p->scale, std::stof (row.scale));

        const auto curve = curveNamed (row.curve);
        // Both conversion members must compare equal to those of the named curve pair.
        EXPECT_EQ (p->fromNormalised, curve.fromNormalised);
        EXPECT_EQ (p->toNormalised, curve.toNormalised);

        expectChoices (*p, row.choices);
    }
}

TEST (FmParameterList, IdentifiersAreUniqueAndSafe)
{
    const FmParameterList list;
    std::set<std::string> seen;
    for (const auto& descriptor : list.parametersById)
    {
        // Every id slot must be filled, each name may appear only once, and no name may contain a
        // colon.
        ASSERT_NE (descriptor, nullptr);
        EXPECT_TRUE (seen.insert (descriptor->name).second) << descriptor->name;
        EXPECT_EQ (descriptor->name.find (':'), std::string::npos) << descriptor->name;
    }
}

TEST (FmParameterList, ValueTexts)
{
    struct TextCase
    {
        const char* identifier;
        float value;
        const char* expected;
    };

    // Texts come from plain values, not normalised ones: 16000 for the release reads 16.0s, and
    // 0.25 for the fine tune reads .25 with no leading zero. Destination values read as names from
    // that parameter's destination list.
    const TextCase cases[] = {
        { "Operator1Coarse", 0.0f, "0.5" },
        { "Operator1Coarse", 1.0f, "1" },
        { "Operator4Coarse", 48.0f, "48" },
        { "Operator2Multiplier", 0.0f, "0.001" },
        { "Operator2Multiplier", 4.0f, "10" },
        { "MotionSeqStepsPerBeat", 0.0f, "8th" },
        { "MotionSeqStepsPerBeat", 1.0f, "8th T." },
        { "MotionSeqStepsPerBeat", 2.0f, "16th" },
        { "MotionSeqStepsPerBeat", 3.0f, "16th T." },
        { "MotionSeqStepsPerBeat", 4.0f, "32th" },
        { "Lfo1SyncRate", 0.0f, "4bars" },
        { "Lfo1SyncRate", 2.0f, "1bar" },
        { "Lfo2SyncRate", 3.0f, "1/2" },
        { "ArpeggiatorSyncRate", 3.0f, "1/16" },
        { "DelaySyncTime", 6.0f, "3/16" },
        { "DelaySyncTime", 12.0f, "1bar" },
        { "ModWheelDestination1", 2.0f, "VibratoAmount" },
        { "Lfo2Destination1", 34.0f, "FilterResonance" },
        { "Lfo1Destination2", 37.0f, "Lfo2Amount2" },
        { "Volume", -12.0f, "-12dB" },
        { "VibratoSpeed", 8.0f, "125ms" },
        { "ChorusRate", 1.0f, "1.00Hz" },
        { "Operator1Fine", 0.25f, ".25" },
        { "FilterCutoff", 6000.0f, "6000Hz" },
        { "ReverbLength", 2.3f, "2.3s" },
        { "Operator1AmpRelease", 16000.0f, "16.0s" },
        { "MotionSeqStep01", 0.5f, "0.5" },
        { "PolyMode", 1.0f, "On" },
    };

    const FmParameterList list;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.identifier) + " " + std::to_string (c.value));
        const auto* p = list.findHostParameter (c.identifier);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getText (c.value), c.expected);
    }
}

TEST (FmParameterList, VolumeZeroDecibelsSitsHighOnTheSquareCurve)
{
    const FmParameterList list;
    // Parameter 0 is Volume: 0 dB must normalise to about 0.9129, and converting that point back
    // must land within 0.001 dB of 0.
    EXPECT_NEAR (list.getParameter (0)->toNormalisedValue (0.0f), 0.9129f, 1.0e-4f);
    EXPECT_NEAR (list.getParameter (0)->fromNormalisedValue (0.9128709f), 0.0f, 1.0e-3f);
}

TEST (FmParameterList, RandomiseLeavesPerformanceSettingsAlone)
{
    const FmParameterList list;
    std::vector<std::string> names;
    for (auto id : list.getRandomiseExclusions())
        names.push_back (list.getParameter ((int) id)->name);

    const std::vector<std::string> expected {
        "Volume",         "PitchBend",          "ModWheelAmount1",      "ModWheelAmount2",
        "ModWheelDestination1", "ModWheelDestination2", "PressureAmount1", "PressureAmount2",
        "PressureDestination1", "PressureDestination2", "SlideAmount1",    "SlideAmount2",
        "SlideDestination1", "SlideDestination2", "VelocityFiltersLevel", "VelocityModEnvLevel",
        "Tune",           "Fine",
    };
    // Compared as a whole vector, so the exclusions must also come back in exactly this order.
    EXPECT_EQ (names, expected);
    // Only Volume, id 0, is a global parameter.
    EXPECT_EQ (list.getGlobalParameterIds(), std::vector<std::int64_t> { 0 });
}
