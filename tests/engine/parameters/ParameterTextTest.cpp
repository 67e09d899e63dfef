/*
 * Tests how parameters turn values into display text and choice indices, and how the
 * ParameterCurves pairs map between 0..1 and a range. The textCases table feeds one parameterised
 * test: each row builds a numeric parameter through makeParameter and compares getText with a
 * fixed string. Further tests cover a comma-decimal C locale, choice and sync-rate ranges, and a
 * 101-point round trip with clamping for each curve pair.
 */
#include "engine/parameters/ParameterList.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>

namespace
{
    Parameter makeParameter (float minimum, float maximum, int kind, int flags = 0)
    {
        // Flags are set on the range after makeNumericRange so that a row such as RateInHertz
        // reaches getText.
        auto range = makeNumericRange (minimum, maximum, kind);
        range.flags = flags;
        return Parameter (0, "P", range, minimum, 0);
    }

    struct TextCase
    {
        float minimum, maximum;
        int kind;
        int flags;
        float value;
        const char* expected;
    };

    // OnOff shows On for 0.5 and 1.4 but Off for 0.49 and 2.0. Number over -0.5..0.5 drops the
    // leading zero and keeps two decimals, while 0..1 keeps one, so 0.85 gives "0.9". Milliseconds
    // switch to seconds at 1000. A Rate prints as its period (8 gives 125ms, 0.25 gives 4.0s)
    // unless RateInHertz is set. The last row uses kind 9 and expects "2.2" from 2.25.
    const TextCase textCases[] = {
        { 0, 1, ParameterKind::OnOff, 0, 0.5f, "On" },
        { 0, 1, ParameterKind::OnOff, 0, 1.4f, "On" },
        { 0, 1, ParameterKind::OnOff, 0, 0.0f, "Off" },
        { 0, 1, ParameterKind::OnOff, 0, 0.49f, "Off" },
        { 0, 1, ParameterKind::OnOff, 0, 2.0f, "Off" },
        { -0.5f, 0.5f, ParameterKind::Number, 0, 0.25f, ".25" },
        { -0.5f, 0.5f, ParameterKind::Number, 0, -0.25f, "-.25" },
        { -0.5f, 0.5f, ParameterKind::Number, 0, 0.0f, ".00" },
        { 0, 1, ParameterKind::Number, 0, 0.85f, "0.9" },
        { 0, 100, ParameterKind::Percent, 0, 50.0f, "50%" },
        { -70, 6, ParameterKind::Decibels, 0, -12.0f, "-12dB" },
        { 0, 16000, ParameterKind::Milliseconds, 0, 999.0f, "999ms" },
        { 0, 16000, ParameterKind::Milliseconds, 0, 1000.0f, "1.0s" },
        { 0, 16000, ParameterKind::Milliseconds, 0, 16000.0f, "16.0s" },
        { 0, 10, ParameterKind::Seconds, 0, 2.3f, "2.3s" },
        { 0.1f, 20, ParameterKind::Rate, 0, 8.0f, "125ms" },
        { 0.1f, 20, ParameterKind::Rate, 0, 1.0f, "1.0s" },
        { 0.1f, 20, ParameterKind::Rate, 0, 0.25f, "4.0s" },
        { 0.1f, 20, ParameterKind::Rate, ParameterFlag::RateInHertz, 1.0f, "1.00Hz" },
        { 20, 20000, ParameterKind::Hertz, 0, 6000.0f, "6000Hz" },
        { 20, 20000, ParameterKind::Hertz, 0, 9.5f, "9.5Hz" },
        { -20, 20000, ParameterKind::Hertz, 0, -10.0f, "-10Hz" },
        { 0, 360, ParameterKind::Degrees, 0, 90.0f, "90\xc2\xb0" },
        { 0, 10, 9, 0, 2.25f, "2.2" },
    };

    // An empty fixture that exists only because TEST_P and INSTANTIATE_TEST_SUITE_P need a
    // TestWithParam type.
    class ParameterText : public ::testing::TestWithParam<TextCase> {};
}

TEST_P (ParameterText, MatchesTheKindsFormat)
{
    const auto& c = GetParam();
    EXPECT_EQ (makeParameter (c.minimum, c.maximum, c.kind, c.flags).getText (c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Kinds, ParameterText, ::testing::ValuesIn (textCases));

TEST (ParameterTextLocale, UsesAPointUnderACommaLocale)
{
    const char* previous = std::setlocale (LC_ALL, nullptr);
    // The name is copied into a string before any other setlocale call, because a later call may
    // overwrite the buffer it points to.
    const std::string saved = previous != nullptr ? previous : "C";

    // The test tries two comma-decimal locales and skips when neither is installed.
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale (LC_ALL, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no comma-decimal locale installed";

    char printed[16];
    std::snprintf (printed, sizeof (printed), "%.1f", 2.5);
    // This confirms that printf really writes a comma, so a point in the expected text below
    // proves the locale was ignored.
    ASSERT_STREQ (printed, "2,5") << "the locale in force has no decimal comma";

    EXPECT_EQ (makeParameter (0, 10, ParameterKind::Seconds).getText (2.3f), "2.3s");
    EXPECT_EQ (makeParameter (-0.5f, 0.5f, ParameterKind::Number).getText (-0.25f), "-.25");
    std::setlocale (LC_ALL, saved.c_str());
}

TEST (ParameterChoices, ChoiceValuesPrintWithTheirOwnDecimals)
{
    // Index i selects the i-th value, and its text keeps only the decimals it needs, so 1.0 prints
    // as "1".
    Parameter p (0, "P", makeChoiceRange ({ 0.001f, 0.01f, 0.1f, 1.0f, 10.0f, 0.375f }), 0.0f, 0);
    const char* expected[] = { "0.001", "0.01", "0.1", "1", "10", "0.375" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (p.getText ((float) i), expected[i]) << i;
}

TEST (ParameterChoices, OutOfRangeIndicesAreClampedInsteadOfThrowing)
{
    auto range = makeChoiceRange ({ 1.0f, 2.0f });
    // With names set, the text is the name of the chosen entry rather than its value.
    range.choiceNames = { "one", "two" };
    Parameter p (0, "P", range, 0.0f, 0);
    EXPECT_EQ (p.getText (-5.0f), "one");
    EXPECT_EQ (p.getText (99.0f), "two");
    EXPECT_EQ (p.getText (std::numeric_limits<float>::quiet_NaN()), "one");
}

TEST (ParameterChoices, ChoiceIndexFindsTheNearestValue)
{
    Parameter p (0, "P", makeChoiceRange ({ 0.5f, 1.0f, 2.0f, 3.0f }), 0.0f, 0);
    // 2.4 is 0.4 from 2.0 and 0.6 from 3.0, so the nearest is index 2. An index beyond either end
    // clamps to 0 or 3.
    EXPECT_EQ (p.getChoiceIndex (2.4f, 0.0f), 2.0f);
    EXPECT_EQ (p.getChoiceIndex (1.5f, 0.0f), 1.0f); // a tie keeps the earlier index
    EXPECT_EQ (p.getChoiceIndex (3.0f, 0.0f), 3.0f);
    EXPECT_EQ (p.getChoiceIndex (2.0f, 2.0f), 2.0f);
    EXPECT_EQ (p.getChoiceIndex (-9.0f, 0.0f), 0.0f);
    EXPECT_EQ (p.getChoiceIndex (1.0f, 99.0f), 1.0f);
}

TEST (RateText, BarFractions)
{
    // Whole bars take "bar" or "bars", other fractions print as n/d, and a zero numerator prints
    // "Off".
    EXPECT_EQ (rateText (1, 1), "1bar");
    EXPECT_EQ (rateText (4, 1), "4bars");
    EXPECT_EQ (rateText (3, 16), "3/16");
    EXPECT_EQ (rateText (0, 4), "Off");

    // The default {1, 4} sits at index 2, so defaultValue is 2. 4.4 selects index 4, "2bars", and
    // choiceValues store each fraction as a number.
    SyncRateParameter p (0, "Rate", makeSyncRateRange ({ { 0, 1 }, { 1, 16 }, { 1, 4 }, { 1, 1 }, { 2, 1 } }, false),
                         { 1, 4 }, 0);
    EXPECT_EQ (p.defaultValue, 2.0f);
    EXPECT_EQ (p.getText (1.0f), "1/16");
    EXPECT_EQ (p.getText (4.4f), "2bars");
    EXPECT_EQ (p.choiceValues[1], 1.0f / 16.0f);
}

namespace
{
    struct CurveCase
    {
        const char* name;
        ParameterCurves::Pair curve;
        float minimum, maximum;
    };

    const CurveCase curveCases[] = {
        { "square", ParameterCurves::square, 0.0f, 100.0f },
        { "cube", ParameterCurves::cube, 2.0f, 16000.0f },
        { "root", ParameterCurves::root, -10.0f, 10.0f },
        { "note", ParameterCurves::note, 20.0f, 20000.0f },
    };

    class CurvePair : public ::testing::TestWithParam<CurveCase> {};
}

TEST_P (CurvePair, RoundTripsOnAGridAndClampsItsInputs)
{
    const auto& c = GetParam();
    for (int i = 0; i <= 100; ++i)
    {
        float v = (float) i / 100.0f;
        c.curve.fromNormalised (c.minimum, c.maximum, &v, 1);
        // The tolerance scales with the bound's magnitude to allow float rounding at large ranges.
        EXPECT_GE (v, c.minimum - std::abs (c.minimum) * 1e-4f);
        EXPECT_LE (v, c.maximum + std::abs (c.maximum) * 1e-4f);
        c.curve.toNormalised (c.minimum, c.maximum, &v, 1);
        EXPECT_NEAR (v, (float) i / 100.0f, 2e-4f) << c.name << " at " << i;
    }

    float outside[] = { -1.0f, 2.0f };
    c.curve.fromNormalised (c.minimum, c.maximum, outside, 2);
    // An absolute 1e-4 is added because the minimum can be 0, which would make the relative term
    // vanish.
    EXPECT_NEAR (outside[0], c.minimum, std::abs (c.minimum) * 1e-4f + 1e-4f);
    EXPECT_NEAR (outside[1], c.maximum, std::abs (c.maximum) * 1e-4f);

    // A value far above the maximum must normalise to exactly 1.
    float beyond[] = { c.maximum * 10.0f + 1.0f };
    c.curve.toNormalised (c.minimum, c.maximum, beyond, 1);
    EXPECT_NEAR (beyond[0], 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P (Curves, CurvePair, ::testing::ValuesIn (curveCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (CurvePair, KnownPoints)
{
    float v = 0.5f;
    // At 0.5 the note curve gives the geometric mean of the ends: sqrt(20 × 20000) ≈ 632.5.
    ParameterCurves::noteFromNormalised (20.0f, 20000.0f, &v, 1);
    EXPECT_NEAR (v, 632.5f, 0.5f);

    v = 0.5f;
    // The cube curve gives 2 + 0.5³ × (16000 − 2) = 2 + 1999.75 = 2001.75.
    ParameterCurves::cubeFromNormalised (2.0f, 16000.0f, &v, 1);
    EXPECT_FLOAT_EQ (v, 2001.75f);
    ParameterCurves::cubeToNormalised (2.0f, 16000.0f, &v, 1);
    EXPECT_NEAR (v, 0.5f, 1e-6f);

    float ends[] = { 20.0f, 20000.0f };
    ParameterCurves::noteToNormalised (20.0f, 20000.0f, ends, 2);
    EXPECT_NEAR (ends[0], 0.0f, 1e-6f);
    EXPECT_NEAR (ends[1], 1.0f, 1e-6f);
}
