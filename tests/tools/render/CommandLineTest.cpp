/*
 * Table-driven tests of parseCommandLine. Each good command line must parse without error and pass
 * its own checks on the settings. Each bad one must give an error containing a given phrase and
 * must not request help. Command lines are split on spaces. All cases share one parameter table,
 * which supplies the identifiers, ranges and kinds that --set values are checked against.
 */
#include "tools/render/CommandLine.h"

#include "engine/parameters/FmParameterList.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    juce::StringArray split (const char* commandLine)
    {
        // Splits on single spaces with no quote characters, so a value cannot contain a space.
        return juce::StringArray::fromTokens (commandLine, " ", "");
    }

    const FmParameterList& parameterTable()
    {
        // Built once on first use and shared by every case.
        static const FmParameterList table;
        return table;
    }

    struct GoodCase
    {
        const char* name;
        const char* commandLine;
        // Runs the case's own expectations on the parsed settings.
        std::function<void (const RenderSettings&)> check;
    };

    std::vector<GoodCase> goodCases()
    {
        return {
            { "onlyTheOutputGivesTheDefaults", "--out a.wav",
              [] (const RenderSettings& s)
              {
                  // A relative --out path resolves against the working directory.
                  EXPECT_EQ (s.outputFile, juce::File::getCurrentWorkingDirectory().getChildFile ("a.wav"));
                  EXPECT_EQ (s.midiFile, juce::File());
                  EXPECT_EQ (s.phrase, Phrase::standard);
                  EXPECT_EQ (s.sampleRate, 48000.0);
                  EXPECT_EQ (s.blockSize, 512);
                  EXPECT_EQ (s.tailSeconds, 2.0);
                  EXPECT_EQ (s.numChannels, 2);
                  EXPECT_FALSE (s.floatSamples);
                  EXPECT_TRUE (s.parameterSettings.empty());
              } },
            { "everyOption",
              "--out /tmp/x.wav --phrase arpeggio --rate 44100 --block 64 --tail 0.5 --mono --seed 4294967295 --float "
              "--preset /tmp/p.ilvps",
              [] (const RenderSettings& s)
              {
                  EXPECT_EQ (s.outputFile, juce::File ("/tmp/x.wav"));
                  EXPECT_EQ (s.phrase, Phrase::arpeggio);
                  EXPECT_EQ (s.sampleRate, 44100.0);
                  EXPECT_EQ (s.blockSize, 64);
                  EXPECT_EQ (s.tailSeconds, 0.5);
                  EXPECT_EQ (s.numChannels, 1);
                  // The largest 32-bit unsigned value is still a valid seed; one more is rejected
                  // in the bad cases.
                  EXPECT_EQ (s.seed, 4294967295u);
                  EXPECT_TRUE (s.floatSamples);
                  EXPECT_EQ (s.presetFile, juce::File ("/tmp/p.ilvps"));
              } },
            { "midiFile", "--midi /tmp/song.mid --out a.wav",
              [] (const RenderSettings& s) { EXPECT_EQ (s.midiFile, juce::File ("/tmp/song.mid")); } },
            { "lastChannelChoiceWins", "--mono --stereo --out a.wav",
              [] (const RenderSettings& s) { EXPECT_EQ (s.numChannels, 2); } },
            { "settingsInOwnUnitsKeepTheirOrder",
              "--out a.wav --set FilterCutoff=1000 --set Volume=-6.5 --set PolyMode=0 --set Operator1Coarse=48 "
              "--set FilterCutoff=+2e3",
              [] (const RenderSettings& s)
              {
                  // Asserted first so the indexed checks below cannot read past the end.
                  ASSERT_EQ (s.parameterSettings.size(), 5u);
                  EXPECT_EQ (s.parameterSettings[0].identifier, "FilterCutoff");
                  EXPECT_EQ (s.parameterSettings[0].value, 1000.0f);
                  EXPECT_EQ (s.parameterSettings[1].value, -6.5f);
                  EXPECT_EQ (s.parameterSettings[2].value, 0.0f);
                  EXPECT_EQ (s.parameterSettings[3].value, 48.0f);
                  // A repeated identifier is kept as a second entry, and a leading plus with an
                  // exponent parses: +2e3 gives 2000.
                  EXPECT_EQ (s.parameterSettings[4].value, 2000.0f);
              } },
            { "rangeEndsAreAccepted", "--out a.wav --set Volume=-60 --set Volume=12 --tail 0 --block 65536 --rate 8000",
              [] (const RenderSettings& s) { EXPECT_EQ (s.parameterSettings.size(), 2u); } },
        };
    }

    struct BadCase
    {
        const char* name;
        const char* commandLine;
        const char* errorMentions;
    };

    std::vector<BadCase> badCases()
    {
        // Each message must name the offending option or value. The bounds probed here pair with
        // the accepted ends in the good cases: Volume runs from -60 to 12, block size up to 65536
        // and seed up to 4294967295, while FilterCutoff 20001, rate 100 and a negative tail fail.
        // Choice and switch parameters take whole numbers only. Identifiers match
        // case-sensitively, and display-only entries cannot be set.
        return {
            { "noOutput", "--phrase chord", "--out" },
            { "unknownOption", "--out a.wav --loud", "--loud" },
            { "optionWithoutValue", "--out a.wav --set", "--set needs a value" },
            { "outputWithoutValue", "--out", "--out needs a value" },
            { "unknownPhrase", "--out a.wav --phrase waltz", "waltz" },
            { "midiAndPhrase", "--out a.wav --midi a.mid --phrase chord", "either --midi or --phrase" },
            { "unknownParameter", "--out a.wav --set Loudness=3", "unknown parameter \"Loudness\"" },
            { "displayOnlyEntryIsNoHostParameter", "--out a.wav --set Peak=0", "unknown parameter \"Peak\"" },
            { "identifiersAreCaseSensitive", "--out a.wav --set volume=0", "unknown parameter \"volume\"" },
            { "settingWithoutEquals", "--out a.wav --set Volume", "Identifier=value" },
            { "settingWithoutIdentifier", "--out a.wav --set =3", "Identifier=value" },
            { "valueNotANumber", "--out a.wav --set Volume=loud", "\"loud\" is not a number" },
            { "valueWithTrailingText", "--out a.wav --set Volume=3dB", "\"3dB\" is not a number" },
            { "emptyValue", "--out a.wav --set Volume=", "is not a number" },
            { "valueNotFinite", "--out a.wav --set Volume=nan", "finite" },
            { "valueInfinite", "--out a.wav --set Volume=-inf", "finite" },
            { "valueAboveTheRange", "--out a.wav --set FilterCutoff=20001", "outside 20..20000" },
            { "valueBelowTheRange", "--out a.wav --set Volume=-61", "outside -60..12" },
            { "fractionalChoice", "--out a.wav --set Algorithm=2.5", "whole numbers" },
            { "fractionalSwitch", "--out a.wav --set FilterState=0.5", "whole numbers" },
            { "rateTooLow", "--out a.wav --rate 100", "--rate" },
            { "rateNotANumber", "--out a.wav --rate fast", "--rate" },
            { "blockZero", "--out a.wav --block 0", "--block" },
            { "blockFractional", "--out a.wav --block 64.5", "--block" },
            { "blockTooLarge", "--out a.wav --block 65537", "--block" },
            { "tailNegative", "--out a.wav --tail -1", "--tail" },
            { "seedNegative", "--out a.wav --seed -1", "--seed" },
            { "seedTooLarge", "--out a.wav --seed 4294967296", "--seed" },
        };
    }

    // Value-parameterised fixtures, so each case becomes its own named test.
    class GoodCommandLine : public ::testing::TestWithParam<GoodCase> {};
    class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

    // gtest accepts only letters, digits and underscores in test names, which these camelCase
    // names meet.
    std::string caseName (const char* name) { return name; }
}

TEST_P (GoodCommandLine, GivesTheSettings)
{
    const auto result = parseCommandLine (split (GetParam().commandLine), parameterTable());
    // The error is printed on failure, and the settings are checked only after a clean parse.
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    GetParam().check (result.settings);
}

TEST_P (BadCommandLine, IsRejectedWithAClearError)
{
    const auto result = parseCommandLine (split (GetParam().commandLine), parameterTable());
    // A substring match, so the wording around the named part may change.
    EXPECT_TRUE (result.error.contains (GetParam().errorMentions)) << "error was: " << result.error;
    // A parse error must not also be reported as a help request.
    EXPECT_FALSE (result.helpRequested);
}

// Cases run under the Render prefix and are named from their name field.
INSTANTIATE_TEST_SUITE_P (Render, GoodCommandLine, ::testing::ValuesIn (goodCases()),
                          [] (const auto& testInfo) { return caseName (testInfo.param.name); });
INSTANTIATE_TEST_SUITE_P (Render, BadCommandLine, ::testing::ValuesIn (badCases()),
                          [] (const auto& testInfo) { return caseName (testInfo.param.name); });

TEST (RenderCommandLine, HelpIsRecognised)
{
    EXPECT_TRUE (parseCommandLine (split ("--help"), parameterTable()).helpRequested);
    // -h is recognised even after a complete command line.
    EXPECT_TRUE (parseCommandLine (split ("--out a.wav -h"), parameterTable()).helpRequested);
}
