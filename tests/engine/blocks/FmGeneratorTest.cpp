/*
 * Tests FmGenerator through GeneratorRig: sideband amplitudes of a two-operator chain against
 * Bessel functions, a whole render against the same span rendered in random pieces, how the
 * algorithm parameter is truncated and clamped, silence detection from carrier envelopes only, and
 * fast release followed by a reset that matches a fresh generator.
 */
#include "tests/engine/blocks/FmTestSupport.h"

#include "engine/core/RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using FmTestSupport::GeneratorRig;

// A modulator of peak a moves its carrier's phase by up to 2 pi a radians, so the sidebands of a
// two-operator chain have the amplitudes |J_k(2 pi a)|.
TEST (FmGenerator, TwoOperatorChainGivesBesselSidebands)
{
    constexpr double sampleRate = 48000.0;
    constexpr double carrierHz = 8000.0, modulatorHz = 1000.0;

    for (float peak : { 0.1f, 0.25f, 0.4f })
    {
        // 48000 samples at 48 kHz is one second, so every sideband sits on a whole-hertz
        // frequency.
        GeneratorRig rig (48000, sampleRate);
        rig.setAlgorithm (0); // 3 -> 2 -> 1 -> 0
        // With this mode set, the next lines give operators 0 and 1 absolute frequencies in Hz
        // instead of ratios of the pitch.
        rig.generator.setOperatorMode (0, true);
        rig.generator.setOperatorMode (1, true);
        rig.operatorValues (0, FmGenerator::fixedFrequencyOffset).assign (rig.length, (float) carrierHz);
        rig.operatorValues (1, FmGenerator::fixedFrequencyOffset).assign (rig.length, (float) modulatorHz);
        rig.envelopes[0].assign (rig.length, 1.0f);
        rig.envelopes[1].assign (rig.length, peak);

        const auto out = rig.renderAll();
        // For peak 0.25, beta is pi/2, about 1.571, where |J_0| is about 0.472; sidebands up to k
        // = 5 span 3 kHz to 13 kHz, all below the 24 kHz Nyquist limit.
        const double beta = 2.0 * std::numbers::pi * peak;
        for (int k = 0; k <= 5; ++k)
        {
            const double expected = std::abs (std::cyl_bessel_j ((double) k, beta));
            for (int side : { -1, 1 })
                EXPECT_NEAR (FmTestSupport::amplitudeAt (out.data(), out.size(), carrierHz + side * k * modulatorHz, sampleRate),
                             expected, 2.0e-3)
                    << "peak " << peak << " sideband " << side * k;
        }
    }
}

// One long render must equal the same span rendered in random pieces, for every routing, with
// feedback, moving pitch and levels, and both operator modes.
TEST (FmGenerator, RandomSplitsRenderTheSameSignal)
{
    constexpr std::size_t length = 4096;
    // A fixed seed makes the piece lengths the same on every run, so a failure can be repeated.
    RandomSource random (7);

    for (std::size_t algorithm = 0; algorithm < fmAlgorithmCount; ++algorithm)
    {
        // Two rigs are built the same way so the whole render and the split render start from
        // identical state.
        auto makeRig = [&]
        {
            auto rig = std::make_unique<GeneratorRig> (length, 44100.0);
            rig->setAlgorithm (algorithm);
            rig->fill (FmGenerator::feedbackId, 0.15f);
            for (std::size_t i = 0; i < length; ++i)
            {
                const float t = (float) i / (float) length;
                rig->pitch[i] = 57.0f + 0.5f * std::sin (40.0f * t);
                for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
                {
                    rig->envelopes[k][i] = (0.2f + 0.1f * (float) k) * (1.0f - t);
                    rig->operatorValues (k, FmGenerator::coarseOffset)[i] = 1.0f + (float) k;
                    rig->operatorValues (k, FmGenerator::fineOffset)[i] = 0.01f * t;
                    rig->operatorValues (k, FmGenerator::volumeOffset)[i] = -3.0f * t;
                }
            }
            // Operator 2 runs at a fixed 311 Hz while the others follow the wobbling pitch, so
            // both operator modes are exercised.
            rig->generator.setOperatorMode (2, true);
            rig->operatorValues (2, FmGenerator::fixedFrequencyOffset).assign (length, 311.0f);
            return rig;
        };

        auto whole = makeRig();
        const auto expected = whole->renderAll();

        auto split = makeRig();
        std::vector<float> pieces (length);
        for (std::size_t start = 0; start < length;)
        {
            // The +1 keeps each piece at least one sample long, so the loop always advances;
            // pieces reach at most WorkBuffer::capacity and are trimmed to what remains.
            const auto count = std::min<std::size_t> (length - start, 1 + (std::size_t) random.nextInt() % WorkBuffer::capacity);
            split->render (pieces.data() + start, start, count);
            start += count;
        }

        // Whole-buffer maths may take a different path for a buffer's tail; anything but
        // rounding means state was lost between calls.
        for (std::size_t i = 0; i < length; ++i)
            ASSERT_NEAR (pieces[i], expected[i], 2.0e-6) << "algorithm " << algorithm << " sample " << i;
    }
}

TEST (FmGenerator, AlgorithmValueIsTruncatedAndKeptInsideTheTable)
{
    struct Case
    {
        float value;
        std::size_t expected;
    };
    // Values truncate toward zero (2.7 gives 2), anything past the eleventh entry clamps to 10,
    // and negatives and NaN fall to 0.
    const Case cases[] = {
        { 0.0f, 0 },  { 0.99f, 0 },  { 2.7f, 2 },
        { 10.0f, 10 }, { 57.0f, 10 }, { -3.0f, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 10 },
    };

    GeneratorRig rig (16, 44100.0);
    for (const auto& c : cases)
    {
        rig.fill (FmGenerator::algorithmId, c.value);
        std::vector<float> out (16);
        rig.render (out.data(), 0, out.size());
        // Comparing addresses shows currentAlgorithm hands back the table entry itself.
        EXPECT_EQ (&rig.generator.currentAlgorithm(), &fmAlgorithms[c.expected]) << c.value;
    }

    FmGenerator unbound;
    EXPECT_EQ (&unbound.currentAlgorithm(), &fmAlgorithms[0]);
}

TEST (FmGenerator, SilentWhenEveryCarrierEnvelopeIsAtZero)
{
    struct Case
    {
        std::size_t algorithm, sounding;
        bool silent;
    };
    // Each case raises one operator's envelope; the generator should stay silent exactly when that
    // operator is not a carrier, e.g. algorithm 9's carriers are 0, 1 and 2, so raising operator 3
    // keeps it silent.
    const Case cases[] = { { 0, 0, false }, { 0, 1, true }, { 0, 3, true }, { 9, 2, false }, { 9, 3, true }, { 10, 3, false } };

    const std::vector<float> gate (64, 1.0f), peak (64, 1.0f), retrigger (64, 0.0f);
    std::vector<float> envelope (64);
    ADSRParameters times;
    times.attack.setConstant (0.0f);
    times.sustain.setConstant (1.0f);

    for (const auto& c : cases)
    {
        GeneratorRig rig (16, 44100.0);
        rig.setAlgorithm (c.algorithm);
        std::vector<float> out (16);
        rig.render (out.data(), 0, out.size());
        // Right after the first render every envelope is still at zero, so the generator starts
        // silent.
        EXPECT_TRUE (rig.generator.isSilent());

        // Zero attack with sustain 1 and a held gate lifts this one envelope above zero.
        rig.generator.getOperator (c.sounding).getEnvelope().render (envelope.data(), 64, gate.data(), peak.data(), retrigger.data(), times);
        EXPECT_EQ (rig.generator.isSilent(), c.silent) << "algorithm " << c.algorithm << " operator " << c.sounding;
    }
}

TEST (FmGenerator, ReleaseEnvelopesSilencesWithinFastReleaseAndResetClearsState)
{
    GeneratorRig rig (16, 44100.0);
    rig.setAlgorithm (10);
    std::vector<float> out (16);
    rig.render (out.data(), 0, out.size());

    const std::vector<float> held (300, 1.0f), retrigger (300, 0.0f);
    std::vector<float> envelope (300);
    ADSRParameters times;
    times.attack.setConstant (0.0f);
    times.sustain.setConstant (1.0f);
    times.release.setConstant (10000.0f);

    for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
        rig.generator.getOperator (k).getEnvelope().render (envelope.data(), 10, held.data(), held.data(), retrigger.data(), times);
    ASSERT_FALSE (rig.generator.isSilent());

    rig.generator.releaseEnvelopes();
    for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
        rig.generator.getOperator (k).getEnvelope().render (envelope.data(), 129, held.data(), held.data(), retrigger.data(), times);
    EXPECT_TRUE (rig.generator.isSilent());

    // After a reset the voice starts exactly as a fresh one: phases at 0, no feedback memory.
    GeneratorRig fresh (16, 44100.0);
    for (auto* r : { &rig, &fresh })
    {
        r->setAlgorithm (10);
        r->envelopes[0].assign (r->length, 1.0f);
        r->fill (FmGenerator::feedbackId, 0.3f);
    }
    rig.renderAll();
    rig.generator.reset();
    const auto expected = fresh.renderAll();
    EXPECT_EQ (rig.renderAll(), expected);
    // With phase 0 and no feedback memory, carrier 0 at envelope 1 gives cos 0, exactly 1.0, on
    // the first sample.
    EXPECT_EQ (expected[0], 1.0f);
}
