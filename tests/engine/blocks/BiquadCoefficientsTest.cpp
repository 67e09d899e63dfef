/*
 * Checks the biquad coefficient designer against closed-form and analog-prototype magnitudes
 * across every filter type. It also covers stability under extreme or invalid frequencies,
 * clamping above Nyquist, unknown type codes, and the record's own magnitudeAt query. Each test
 * builds records through the local design helper. The helpers from the support header then
 * evaluate them: response gives the complex response at a frequency in Hz, analyticMagnitude the
 * prototype's magnitude, roundingBound the float error allowance, and poleRadius the largest pole
 * radius.
 */
#include "tests/engine/blocks/BiquadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace biquadtest;

namespace
{
    // The eight type codes the designer accepts; loops over this list exercise every branch.
    constexpr int allTypes[] = { BiquadType::lowPass,  BiquadType::highPass,  BiquadType::bandPass, BiquadType::notch,
                                 BiquadType::peak,     BiquadType::lowShelf,  BiquadType::highShelf,
                                 BiquadType::allPass };

    // Builds a fresh record at the given rate. sampleRate must be stored before the call because
    // computeBiquadCoefficients takes no rate argument. Every input is narrowed to float here.
    BiquadCoefficients design (double sampleRate, double frequency, double resonance, double gain, int type)
    {
        BiquadCoefficients c;
        c.sampleRate = (float) sampleRate;
        computeBiquadCoefficients (c, (float) frequency, (float) resonance, (float) gain, type);
        return c;
    }
}

TEST (BiquadCoefficients, MagnitudeAtDcCornerAndNyquistMatchesTheAnalogPrototype)
{
    // Rates, corners and dB levels span the grid. Levels serve as both resonance and gain.
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const double corners[] = { 20.0, 100.0, 1000.0, 5000.0, 10000.0 };
    const double levels[] = { -24.0, -6.0, 0.0, 6.0, 24.0 };

    for (int type : allTypes)
        for (double rate : rates)
            for (double corner : corners)
                for (double resonance : levels)
                    for (double gain : levels)
                    {
                        // Only the peak type varies gain. Every other type is tested at gain 0, so
                        // 875 non-peak designs and 625 peak designs are checked.
                        if (type != BiquadType::peak && gain != 0.0)
                            continue;

                        const auto c = design (rate, corner, resonance, gain, type);
                        // Probes DC, the corner itself and the Nyquist frequency of each rate.
                        for (double probe : { 0.0, corner, rate / 2.0 })
                        {
                            const double expected = analyticMagnitude (type, corner, resonance, gain, rate, probe);
                            const double actual = std::abs (response (c, probe));
                            // The float rounding allowance is widened by 1e-4, scaled by the
                            // expected magnitude only when that exceeds 1.
                            const double tolerance = roundingBound (c, probe) + 1e-4 * std::max (1.0, expected);
                            ASSERT_NEAR (actual, expected, tolerance)
                                << "type " << type << " rate " << rate << " corner " << corner << " resonance "
                                << resonance << " gain " << gain << " at " << probe << " Hz";
                        }
                    }
}

TEST (BiquadCoefficients, NamedResponses)
{
    // Low-pass at 1 kHz, 48 kHz, Q = 1: unity at DC and 0 dB at the corner.
    auto lowPass = design (48000.0, 1000.0, 0.0, 0.0, BiquadType::lowPass);
    // At DC z = 1, so H is the coefficient-sum ratio with a0 implied as 1.
    EXPECT_NEAR ((lowPass.b0 + lowPass.b1 + lowPass.b2) / (1.0f + lowPass.a1 + lowPass.a2), 1.0f, 1e-5f);
    EXPECT_NEAR (std::abs (response (lowPass, 1000.0)), 1.0, 1e-5);

    // The notch removes its own frequency; the all-pass passes everything at unit gain.
    EXPECT_NEAR (std::abs (response (design (44100.0, 3000.0, 6.0, 0.0, BiquadType::notch), 3000.0)), 0.0, 1e-5);
    const auto allPass = design (44100.0, 700.0, 12.0, 0.0, BiquadType::allPass);
    // Sweeps 0 to 22050 Hz in 441 Hz steps, from DC to Nyquist at this rate.
    for (double f = 0.0; f <= 22050.0; f += 441.0)
        ASSERT_NEAR (std::abs (response (allPass, f)), 1.0, 1e-5) << f;

    // A peak of 0 dB is transparent: numerator and denominator coincide.
    const auto flat = design (44100.0, 2500.0, 3.0, 0.0, BiquadType::peak);
    // b0 of 1 with b1, b2 equal to a1, a2 makes numerator and denominator identical, so H is 1
    // everywhere.
    EXPECT_NEAR (flat.b0, 1.0f, 1e-6f);
    EXPECT_NEAR (flat.b1, flat.a1, 1e-6f);
    EXPECT_NEAR (flat.b2, flat.a2, 1e-6f);

    // Shelves of +6 dB: G at their own end, unity at the other.
    const double bigG = std::pow (10.0, 6.0 / 20.0);
    // The shelf level comes from the resonance argument, here 6, while gain stays 0.
    const auto lowShelf = design (44100.0, 500.0, 6.0, 0.0, BiquadType::lowShelf);
    EXPECT_NEAR (std::abs (response (lowShelf, 0.0)), bigG, 1e-4);
    EXPECT_NEAR (std::abs (response (lowShelf, 22050.0)), 1.0, 1e-4);
    const auto highShelf = design (44100.0, 500.0, 6.0, 0.0, BiquadType::highShelf);
    EXPECT_NEAR (std::abs (response (highShelf, 0.0)), 1.0, 1e-4);
    EXPECT_NEAR (std::abs (response (highShelf, 22050.0)), bigG, 1e-4);
}

// Codes outside the eight known types must be ignored.
TEST (BiquadCoefficients, UnknownTypesLeaveTheRecordUnchanged)
{
    for (int type : { 8, -1, 100 })
    {
        // Starts from a real band-pass design so the fields hold non-default values that any
        // overwrite would change.
        auto c = design (44100.0, 1000.0, 0.0, 0.0, BiquadType::bandPass);
        const auto before = c;
        // New frequency, resonance and gain are all different from the first design, so any write
        // would show.
        computeBiquadCoefficients (c, 5000.0f, 10.0f, 3.0f, type);
        EXPECT_EQ (c.a1, before.a1);
        EXPECT_EQ (c.a2, before.a2);
        EXPECT_EQ (c.b0, before.b0);
        EXPECT_EQ (c.b1, before.b1);
        EXPECT_EQ (c.b2, before.b2);
        EXPECT_EQ (c.sampleRate, before.sampleRate);
    }
}

TEST (BiquadCoefficients, EverySectionIsStableAtEveryRateAndFrequency)
{
    // The engine's filters reach 20000 Hz at any rate (above half of 32 kHz) and 20 Hz at any
    // rate; modulation can push them further either way.
    const double rates[] = { 8000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    // Zero, negative, infinite and huge frequencies check that clamping keeps the section finite
    // and stable.
    std::vector<double> frequencies { 0.0, -100.0, std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(), 1.0e9 };
    // A geometric sweep from 0.01 Hz in 7% steps up to 400 kHz gives about 260 values, well past
    // every rate's Nyquist.
    for (double f = 0.01; f < 400000.0; f *= 1.07)
        frequencies.push_back (f);

    for (int type : allTypes)
        for (double rate : rates)
        {
            std::vector<double> atRate = frequencies;
            // Frequencies just below, at and just above Nyquist, and at the sample rate itself.
            for (double fraction : { 0.4999, 0.5, 0.5001, 1.0 })
                atRate.push_back (rate * fraction);

            // Level runs over 17 values from -24 to 24 dB and is used for both resonance and gain.
            for (double frequency : atRate)
                for (double level = -24.0; level <= 24.0; level += 3.0)
                {
                    const auto c = design (rate, frequency, level, level, type);
                    // The float coefficients are widened so the stability triangle test and the
                    // failure message use doubles.
                    const double a1 = c.a1, a2 = c.a2;
                    ASSERT_TRUE (std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2));
                    // Both poles strictly inside the unit circle.
                    ASSERT_TRUE (std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2)
                        << "type " << type << " rate " << rate << " frequency " << frequency << " level " << level
                        << " a1 " << a1 << " a2 " << a2;
                    // Uses the explicit pole radius as a second check, independent of the
                    // coefficient triangle test.
                    ASSERT_LT (poleRadius (c), 1.0);

                    // However far the frequency went, a low-pass still passes DC at unity.
                    if (type == BiquadType::lowPass)
                    {
                        // DC gain is (b0 + b1 + b2) / (1 + a1 + a2), which must stay 1 even when
                        // the corner was clamped.
                        ASSERT_NEAR (std::abs (response (c, 0.0)), 1.0, 1e-5)
                            << "rate " << rate << " frequency " << frequency << " level " << level;
                    }
                }
        }
}

TEST (BiquadCoefficients, FrequenciesBeyondHalfTheRateActAsTheHighestUsableOne)
{
    // At 32 kHz a 20 kHz low-pass is a low-pass just below 16 kHz, not an unstable section.
    const auto above = design (32000.0, 20000.0, -3.0, 0.0, BiquadType::lowPass);
    // EXPECT_EQ below demands bit-identical coefficients, so an out-of-range frequency must be
    // clamped to exactly this ratio times the rate before design.
    const auto top = design (32000.0, 32000.0 * biquadHighestFrequencyRatio, -3.0, 0.0, BiquadType::lowPass);
    EXPECT_EQ (above.a1, top.a1);
    EXPECT_EQ (above.a2, top.a2);
    EXPECT_EQ (above.b0, top.b0);
    // A 1 kHz probe sits well inside the clamped pass band, so the response is near unity.
    EXPECT_NEAR (std::abs (response (above, 1000.0)), 1.0, 1e-3);
}

// magnitudeAt takes frequency as a fraction of Nyquist. For example, 1000 Hz at 44100 Hz is 1000 /
// 22050, about 0.0454, and Nyquist itself is 1.0.
TEST (BiquadCoefficients, MagnitudeAtMatchesClosedForms)
{
    // Low- and high-pass sections have |H| = Q at the corner, and their pass band's level at
    // the far end; the probe is a fraction of the record's own Nyquist frequency.
    struct Case
    {
        const char* what;
        int type;
        double rate, corner, resonance;
        double probe; // Hz
        // Linear magnitude, not dB.
        double expected;
    };
    // Resonance 6 dB means Q is about 1.995, so that is the expected corner magnitude.
    const double q6 = std::pow (10.0, 6.0 / 20.0);
    const Case cases[] = {
        { "low-pass passes DC", BiquadType::lowPass, 44100.0, 1000.0, 0.0, 0.0, 1.0 },
        { "resonant low-pass passes DC", BiquadType::lowPass, 44100.0, 200.0, 12.0, 0.0, 1.0 },
        { "low-pass at its corner is Q (0 dB)", BiquadType::lowPass, 44100.0, 1000.0, 0.0, 1000.0, 1.0 },
        { "low-pass at its corner is Q (6 dB)", BiquadType::lowPass, 48000.0, 5000.0, 6.0, 5000.0, q6 },
        { "low-pass stops Nyquist", BiquadType::lowPass, 44100.0, 1000.0, 0.0, 22050.0, 0.0 },
        { "high-pass stops DC", BiquadType::highPass, 44100.0, 1000.0, 0.0, 0.0, 0.0 },
        { "high-pass at its corner is Q (6 dB)", BiquadType::highPass, 44100.0, 300.0, 6.0, 300.0, q6 },
        { "high-pass passes Nyquist", BiquadType::highPass, 96000.0, 300.0, -6.0, 48000.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        const auto record = design (c.rate, c.corner, c.resonance, 0.0, c.type);
        // Converts the probe in Hz to the normalised form by dividing by half the rate.
        EXPECT_NEAR (record.magnitudeAt (c.probe / (c.rate / 2.0)), c.expected, 1e-4) << c.what;
    }

    // Between the named points it is the same response the analog prototype gives.
    for (int type : allTypes)
        for (double probe : { 50.0, 700.0, 3000.0, 15000.0 })
        {
            // Same corner, resonance and gain for every type. The tolerance below reuses the first
            // test's rounding-plus-relative bound.
            const auto record = design (44100.0, 1000.0, 3.0, 6.0, type);
            const double expected = analyticMagnitude (type, 1000.0, 3.0, 6.0, 44100.0, probe);
            EXPECT_NEAR (record.magnitudeAt (probe / 22050.0), expected,
                         roundingBound (record, probe) + 1e-4 * std::max (1.0, expected))
                << "type " << type << " at " << probe << " Hz";
        }
}
