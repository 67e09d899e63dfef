#include "engine/effects/StereoBiquad.h"

#include "tests/engine/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Two channels side by side must give exactly what each channel gets through the filter alone,
// on every set this CPU runs, across calls of every length (odd ones end on the single-sample
// step), per-sample settings that cut calls into chunks, and two sections.
TEST (StereoBiquad, BothChannelsMatchTheFilterRunChannelByChannel)
{
    const auto left = effectTest::noise (3000, 1), right = effectTest::noise (3000, 2);
    std::vector<float> frequency (3000);
    for (std::size_t i = 0; i < frequency.size(); ++i)
        frequency[i] = 300.0f + 5000.0f * (float) (i % 900) / 900.0f;
    const std::vector<float> resonance (3000, 6.0f);

    for (auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2, FmLaneKernel::InstructionSet::avx512 })
        for (int type : { BiquadType::lowPass, BiquadType::highPass })
            for (int sections : { 1, 2 })
                for (bool perSample : { false, true })
                {
                    if (! FmLaneKernel::isAvailable (set))
                        continue;
                    BiquadFilter alone (type, sections), paired (type, sections);
                    for (auto* filter : { &alone, &paired })
                        filter->prepare (2, 48000.0);

                    auto expectedLeft = left, expectedRight = right, pairedLeft = left, pairedRight = right;
                    std::size_t start = 0;
                    for (std::size_t callSize = 1; start < left.size(); callSize = callSize % 130 + 1)
                    {
                        const auto n = std::min (callSize, left.size() - start);
                        BiquadFilterParameters settings;
                        settings.frequency.setConstant (frequency[start]);
                        settings.resonance.setConstant (resonance[start]);
                        if (perSample)
                        {
                            settings.frequency.setBuffer (frequency.data() + start);
                            settings.resonance.setBuffer (resonance.data() + start);
                        }
                        settings.gain.setConstant (0.0f);

                        alone.process (expectedLeft.data() + start, n, 0, settings);
                        alone.process (expectedRight.data() + start, n, 1, settings);
                        float* blocks[] { pairedLeft.data() + start, pairedRight.data() + start };
                        StereoBiquad::process (paired, blocks, n, 0, settings, StereoBiquad::sectionLanesFor (set));
                        start += n;
                    }

                    ASSERT_EQ (pairedLeft, expectedLeft) << FmLaneKernel::nameOf (set) << ", type " << type << ", sections " << sections << ", per sample " << perSample;
                    ASSERT_EQ (pairedRight, expectedRight) << FmLaneKernel::nameOf (set) << ", type " << type << ", sections " << sections << ", per sample " << perSample;
                }
}

// Two filters in turn in one pass give what two process calls give, call after call, on every
// set of lanes this CPU runs (calls of 1 to 131 samples reach each start and end of the wide
// lanes' staggered pass).
TEST (StereoBiquad, TwoFiltersInTurnMatchTwoCalls)
{
    const auto left = effectTest::noise (2000, 3), right = effectTest::noise (2000, 4);
    for (auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2, FmLaneKernel::InstructionSet::avx512 })
    {
        if (! FmLaneKernel::isAvailable (set))
            continue;
        SCOPED_TRACE (FmLaneKernel::nameOf (set));
        const auto lanes = StereoBiquad::inTurnLanesFor (set);
        BiquadFilter highAlone (BiquadType::highPass), lowAlone (BiquadType::lowPass);
        BiquadFilter highPaired (BiquadType::highPass), lowPaired (BiquadType::lowPass);
        for (auto* filter : { &highAlone, &lowAlone, &highPaired, &lowPaired })
            filter->prepare (2, 44100.0);

        auto expectedLeft = left, expectedRight = right, pairedLeft = left, pairedRight = right;
        std::size_t start = 0;
        for (std::size_t callSize = 1; start < left.size(); callSize = callSize % 131 + 1)
        {
            const auto n = std::min (callSize, left.size() - start);
            BiquadFilterParameters high, low;
            for (auto* settings : { &high, &low })
            {
                settings->resonance.setConstant (-3.0f);
                settings->gain.setConstant (0.0f);
            }
            high.frequency.setConstant (100.0f + (float) start);
            low.frequency.setConstant (9000.0f - (float) start);

            for (std::size_t c = 0; c < 2; ++c)
            {
                float* block = (c == 0 ? expectedLeft : expectedRight).data() + start;
                highAlone.process (block, n, c, high);
                lowAlone.process (block, n, c, low);
            }
            float* blocks[] { pairedLeft.data() + start, pairedRight.data() + start };
            StereoBiquad::processInTurn (highPaired, high, lowPaired, low, blocks, n, 0, lanes);
            start += n;
        }

        ASSERT_EQ (pairedLeft, expectedLeft);
        ASSERT_EQ (pairedRight, expectedRight);
    }
}

// A filter given a free response may split its calls into parts and correct the later ones;
// that changes only the rounding of the sums, so each sample stays within four float ulp of the
// one-part form (near zero, of 1e-6), on every wide set this CPU runs (two parts, four parts).
// Low and high cutoffs, a high resonance, taps that change every few calls (a response kept for
// old taps must not serve new ones), and calls from one sample to more than two split pieces.
TEST (StereoBiquad, SplitCallsStayWithinAFewUlpOfTheOnePartForm)
{
    const auto left = effectTest::noise (6000, 5), right = effectTest::noise (6000, 6);

    struct Case
    {
        int type;
        float frequency, resonance, step; // the cutoff moves by `step` every five calls
    };
    for (auto set : { FmLaneKernel::InstructionSet::avx2, FmLaneKernel::InstructionSet::avx512 })
    {
        if (! FmLaneKernel::isAvailable (set))
            continue;
        const auto onePartLanes = StereoBiquad::sectionLanesFor (FmLaneKernel::InstructionSet::avx2);
        const auto lanes = StereoBiquad::sectionLanesFor (set);
        for (const auto& c : { Case { BiquadType::highPass, 20.0f, -3.0f, 0.0f }, Case { BiquadType::highPass, 120.0f, -3.0f, 0.0f },
                               Case { BiquadType::lowPass, 18000.0f, -3.0f, 0.0f }, Case { BiquadType::lowPass, 150.0f, 18.0f, 0.0f },
                               Case { BiquadType::highPass, 6000.0f, 12.0f, 0.0f }, Case { BiquadType::highPass, 40.0f, 6.0f, 35.0f } })
        {
            SCOPED_TRACE (testing::Message() << FmLaneKernel::nameOf (set) << ", type " << c.type << ", " << c.frequency
                                             << " Hz, resonance " << c.resonance);
            BiquadFilter onePart (c.type), split (c.type);
            for (auto* filter : { &onePart, &split })
                filter->prepare (2, 48000.0);
            StereoBiquad::FreeResponse response;

            auto expectedLeft = left, expectedRight = right, splitLeft = left, splitRight = right;
            const std::size_t callSizes[] { 256, 256, 1, 33, 256, 31, 63, 64, 77, 259, 600, 256, 131, 2, 287, 288, 319, 320 };
            std::size_t start = 0;
            for (std::size_t call = 0; start < left.size(); ++call)
            {
                const auto n = std::min (callSizes[call % std::size (callSizes)], left.size() - start);
                BiquadFilterParameters settings;
                settings.frequency.setConstant (c.frequency + c.step * (float) (call / 5));
                settings.resonance.setConstant (c.resonance);
                settings.gain.setConstant (0.0f);

                float* expected[] { expectedLeft.data() + start, expectedRight.data() + start };
                StereoBiquad::process (onePart, expected, n, 0, settings, onePartLanes);
                float* blocks[] { splitLeft.data() + start, splitRight.data() + start };
                StereoBiquad::process (split, blocks, n, 0, settings, lanes, &response);
                start += n;
            }

            const auto near = [] (float actual, float expected) {
                return std::abs (actual - expected) <= 4.0f * std::numeric_limits<float>::epsilon() * std::max (std::abs (expected), 1.0e-6f);
            };
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_PRED2 (near, splitLeft[i], expectedLeft[i]) << "left sample " << i;
                ASSERT_PRED2 (near, splitRight[i], expectedRight[i]) << "right sample " << i;
            }
        }
    }
}
