#include "engine/effects/StereoBiquad.h"

#include "tests/engine/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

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

    for (auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2 })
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
