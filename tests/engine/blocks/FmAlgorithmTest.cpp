/*
 * Checks each FM algorithm's routing through a GeneratorRig. One test solos each operator in turn
 * with a full envelope and expects a loud output exactly when the algorithm's carrier list names
 * that operator. The other renders all four operators at fixed ratios and levels and compares
 * every sample with a double-precision model driven by a hand-written routing table, allowing an
 * error below 1e-3.
 */
#include "tests/engine/blocks/FmTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using FmTestSupport::GeneratorRig;

namespace
{
    bool contains (const FmOperatorList& list, std::size_t op)
    {
        return std::find (list.begin(), list.end(), (std::uint64_t) op) != list.end();
    }
}

// Each operator soloed in turn is heard exactly when the algorithm makes it a carrier.
TEST (FmAlgorithm, SoloedOperatorIsAudibleExactlyWhenItIsACarrier)
{
    for (std::size_t algorithm = 0; algorithm < fmAlgorithmCount; ++algorithm)
    {
        for (std::size_t solo = 0; solo < FmGenerator::operatorCount; ++solo)
        {
            GeneratorRig rig (1024, 44100.0);
            rig.setAlgorithm (algorithm);
            rig.fill (FmGenerator::feedbackId, 0.2f);
            rig.envelopes[solo].assign (rig.length, 1.0f);

            const auto out = rig.renderAll();
            // The peak is chosen by magnitude, so a negative swing counts as much as a positive
            // one.
            const float peak = *std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ (std::abs (peak) > 0.5f, contains (fmAlgorithms[algorithm].carriers, solo))
                << "algorithm " << algorithm << " operator " << solo;
        }
    }
}

// The routings of the eleven algorithms, as the operator diagrams draw them.
TEST (FmAlgorithm, GeneratorMatchesReferenceRoutingForEveryAlgorithm)
{
    struct Routing
    {
        // Each inner list names the operators whose current outputs are summed into the phase of
        // operator 0, 1 or 2; operator 3 has no entry, so it is never modulated unless it is the
        // feedback operator.
        std::vector<std::vector<std::size_t>> modulators; // of operators 0, 1, 2
        std::vector<std::size_t> carriers;
        std::size_t feedback;
    };
    const Routing routings[fmAlgorithmCount] = {
        { { { 1 }, { 2 }, { 3 } }, { 0 }, 3 },
        { { { 1 }, { 2, 3 }, {} }, { 0 }, 3 },
        { { { 1, 3 }, { 2 }, {} }, { 0 }, 2 },
        { { { 1, 2 }, { 3 }, { 3 } }, { 0 }, 3 },
        { { { 2 }, { 2 }, { 3 } }, { 0, 1 }, 3 },
        { { {}, { 2 }, { 3 } }, { 0, 1 }, 3 },
        { { { 1, 2, 3 }, {}, {} }, { 0 }, 3 },
        { { { 2 }, { 3 }, {} }, { 0, 1 }, 3 },
        { { { 3 }, { 3 }, { 3 } }, { 0, 1, 2 }, 3 },
        { { {}, {}, { 3 } }, { 0, 1, 2 }, 3 },
        { { {}, {}, {} }, { 0, 1, 2, 3 }, 3 },
    };

    constexpr double sampleRate = 44100.0;
    constexpr std::size_t length = 8192;
    const double ratios[4] = { 1.0, 2.0, 3.0, 0.5 };
    const double levels[4] = { 0.8, 0.2, 0.15, 0.1 };
    constexpr double feedback = 0.1;

    for (std::size_t algorithm = 0; algorithm < fmAlgorithmCount; ++algorithm)
    {
        GeneratorRig rig (length, sampleRate);
        rig.setAlgorithm (algorithm);
        rig.fill (FmGenerator::feedbackId, (float) feedback);
        std::fill (rig.pitch.begin(), rig.pitch.end(), 57.0f);
        for (std::size_t k = 0; k < 4; ++k)
        {
            rig.operatorValues (k, FmGenerator::coarseOffset).assign (length, (float) ratios[k]);
            rig.envelopes[k].assign (length, (float) levels[k]);
        }
        const auto out = rig.renderAll();

        const auto& r = routings[algorithm];
        double phase[4] = {}, y[4] = {}, memory = 0.0, worst = 0.0;
        for (std::size_t i = 0; i < length; ++i)
        {
            // Operators are computed from 3 down to 0 because every modulator in the table has a
            // higher index than its target, e.g. 3 -> 2 -> 1 -> 0 in the first row, so each y[m]
            // read below already holds this sample's value.
            for (std::size_t c = 4; c-- > 0;)
            {
                double modulation = 0.0;
                // The feedback operator takes only its own scaled output from the previous sample,
                // never the table's modulators.
                if (c == r.feedback)
                    modulation = memory;
                else if (c < 3)
                    for (auto m : r.modulators[c])
                        modulation += y[m];
                // Phase and modulation are both in cycles, so a modulator of level 0.2 can shift
                // its carrier by up to 0.2 of a cycle.
                y[c] = levels[c] * std::cos (2.0 * std::numbers::pi * (phase[c] + modulation));
                // Note 57 is 220 Hz, so with ratio 0.5 operator 3 runs at 110 Hz and operator 2 at
                // 660 Hz.
                phase[c] += 220.0 * ratios[c] / sampleRate;
                phase[c] -= std::floor (phase[c]);
            }
            // Stored after the sample, so feedback is delayed by one sample and scaled by 0.1.
            memory = feedback * y[r.feedback];

            double sum = 0.0;
            for (auto c : r.carriers)
                sum += y[c];
            worst = std::max (worst, std::abs (sum - out[i]));
        }
        EXPECT_LT (worst, 1.0e-3) << "algorithm " << algorithm;
    }
}
