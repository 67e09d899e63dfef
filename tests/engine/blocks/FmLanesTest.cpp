#include "tests/engine/blocks/FmTestSupport.h"

#include "engine/blocks/FmLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using FmTestSupport::GeneratorRig;

namespace
{
    constexpr std::size_t length = 3000;
    constexpr double sampleRate = 44100.0;
    // 13 voices fill every lane width unevenly (4, 8 or 16 lanes).
    constexpr std::size_t voiceCount = 13;

    // Every voice plays `algorithm`, or voice v plays algorithm v (the last two again with other
    // settings) when it is fmAlgorithmCount.
    std::size_t algorithmOf (std::size_t v, std::size_t algorithm)
    {
        return algorithm < fmAlgorithmCount ? algorithm : v % fmAlgorithmCount;
    }

    // Voice v: feedback off, holding or moving; one operator fixed in every other voice; levels
    // holding, moving, or moving and then holding; pitch moving in some, envelopes holding in
    // some, ratios known to hold in some (the kernel then reads the note's frequency itself), so
    // that the kernel meets every input both ways.
    std::unique_ptr<GeneratorRig> makeVoice (std::size_t v, std::size_t algorithm)
    {
        auto rig = std::make_unique<GeneratorRig> (length, sampleRate);
        rig->setAlgorithm (algorithmOf (v, algorithm));
        const bool movingLevel = v % 3 == 1;
        const bool settlingLevel = v % 3 == 2;
        const bool movingPitch = v % 4 == 2;
        const bool holdingEnvelope = v % 5 == 0;
        for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
            for (int offset : { FmGenerator::coarseOffset, FmGenerator::fineOffset })
                rig->holds[(std::size_t) (FmGenerator::attackIds[k] + offset)] = v % 3 != 0;
        for (std::size_t i = 0; i < length; ++i)
        {
            const float t = (float) i / (float) length;
            rig->pitch[i] = 40.0f + 3.0f * (float) v + (movingPitch ? 2.0f * std::sin (30.0f * t) : 0.0f);
            const float feedback[] = { 0.0f, 0.25f, 0.4f * t };
            rig->values (FmGenerator::feedbackId)[i] = feedback[v % 3];
            for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
            {
                rig->envelopes[k][i] = (0.3f + 0.15f * (float) k) * (holdingEnvelope ? 1.0f : 1.0f - 0.5f * t);
                // Operator 3 rests for the first blocks in every voice.
                if (k == 3 && i < length / 3)
                    rig->envelopes[k][i] = 0.0f;
                rig->operatorValues (k, FmGenerator::coarseOffset)[i] = 0.5f + (float) ((k + v) % 4);
                rig->operatorValues (k, FmGenerator::fineOffset)[i] = 0.003f * (float) k;
                const float heldLevel = -1.5f * (float) k;
                rig->operatorValues (k, FmGenerator::volumeOffset)[i] = movingLevel || (settlingLevel && 2 * i < length)
                                                                            ? heldLevel - 12.0f * t
                                                                            : heldLevel;
            }
        }
        if (v % 2 == 1)
        {
            const std::size_t fixedOperator = v % FmGenerator::operatorCount;
            rig->generator.setOperatorMode (fixedOperator, true);
            rig->operatorValues (fixedOperator, FmGenerator::fixedFrequencyOffset).assign (length, 97.0f + (float) v);
            rig->operatorValues (fixedOperator, FmGenerator::multiplierOffset).assign (length, 3.0f);
        }
        return rig;
    }
}

// Each voice rendered by its own generator, and all of them in lanes on every instruction set
// this CPU runs, over blocks that end inside the kernel's chunks: voices of different algorithms
// in one group of lanes, and groups whose lanes all play the same one (which the kernel routes
// without masks). Rounding may differ (a moving level converts in single precision where the
// feedback operator alone uses double), so the signals agree within 1e-6 (-120 dB of full
// scale). The phases, which decide the pitch, differ only by the rounding of their sums in
// double precision (a voice alone adds a held frequency's increments a row of samples at a
// time, the lanes one sample at a time): within 1e-12 cycles after 3000 samples.
class FmLaneKernelAlgorithms : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P (FmLaneKernelAlgorithms, EveryInstructionSetRendersWhatEachVoiceRendersAlone)
{
    constexpr std::size_t blockSize = 200;
    constexpr float tolerance = 1.0e-6f;
    constexpr double phaseTolerance = 1.0e-12;
    const std::size_t algorithm = GetParam();

    std::vector<std::vector<float>> expected;
    std::vector<std::unique_ptr<GeneratorRig>> alone;
    for (std::size_t v = 0; v < voiceCount; ++v)
    {
        alone.push_back (makeVoice (v, algorithm));
        expected.push_back (alone.back()->renderAll (blockSize));
    }

    // All voices, and fewer (which a wide set renders eight or four lanes at a time).
    for (const std::size_t inLanes : { voiceCount, std::size_t (6), std::size_t (4) })
        for (auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2,
                          FmLaneKernel::InstructionSet::avx512 })
        {
            FmLaneKernel kernel;
            if (! kernel.choose (set))
                continue;
            SCOPED_TRACE (std::string (FmLaneKernel::nameOf (set)) + ", " + std::to_string (inLanes) + " voices");

            std::vector<std::unique_ptr<GeneratorRig>> voices;
            std::vector<std::vector<float>> rendered (inLanes, std::vector<float> (length));
            for (std::size_t v = 0; v < inLanes; ++v)
                voices.push_back (makeVoice (v, algorithm));

            // The lanes are kept from block to block, as the poly synth keeps them, so whatever a
            // voice's inputs set in one block must not linger into the next.
            std::vector<FmVoiceLane> lanes (inLanes);
            for (std::size_t start = 0; start < length; start += blockSize)
            {
                const std::size_t count = std::min (blockSize, length - start);
                for (std::size_t v = 0; v < inLanes; ++v)
                {
                    // Ratios that hold are told so in every other block only: the kernel then meets
                    // the same operator with and without the note's frequency.
                    if (v % 3 != 0)
                        for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
                            voices[v]->holds[(std::size_t) (FmGenerator::attackIds[k] + FmGenerator::coarseOffset)] = start / blockSize % 2 == 0;
                    voices[v]->bindBlock (start, count);
                    voices[v]->generator.laneInputs (lanes[v], rendered[v].data() + start, count);
                }
                kernel.render (lanes.data(), lanes.size(), count);
            }

            for (std::size_t v = 0; v < inLanes; ++v)
            {
                float worst = 0.0f;
                for (std::size_t i = 0; i < length; ++i)
                    worst = std::max (worst, std::abs (rendered[v][i] - expected[v][i]));
                EXPECT_LT (worst, tolerance) << "voice " << v << ", algorithm " << algorithmOf (v, algorithm);

                FmVoiceLane lane, reference;
                voices[v]->generator.laneInputs (lane, rendered[v].data(), 1);
                alone[v]->generator.laneInputs (reference, expected[v].data(), 1);
                for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
                {
                    const double apart = *lane.operators[k].phase - *reference.operators[k].phase;
                    EXPECT_LT (std::abs (apart - std::round (apart)), phaseTolerance) << "voice " << v << " operator " << k;
                }
            }
        }
}

namespace
{
    // fmAlgorithmCount: every voice its own algorithm.
    std::string caseName (const ::testing::TestParamInfo<std::size_t>& algorithm)
    {
        return algorithm.param < fmAlgorithmCount ? "Shared" + std::to_string (algorithm.param) : std::string ("Mixed");
    }
}

INSTANTIATE_TEST_SUITE_P (MixedAndShared, FmLaneKernelAlgorithms, ::testing::Range<std::size_t> (0, fmAlgorithmCount + 1), caseName);
