/*
 * Builds the baseline passes by instantiating the shared step templates at VectorKernels::Batch,
 * and picks the widest table of passes for an instruction set. Each baseline function only
 * forwards to its template. pingPong and pingPongBlended differ only in the template flag.
 */
#include "engine/effects/EffectPasses.h"

#include "engine/effects/EffectPassesSteps.h"
#include "engine/effects/EffectSets.h"

#include "engine/vector/VectorKernels.h"

namespace EffectPasses
{
    void feedAndBlend (const float* wet, const float* feedback, float* input, float* written, std::size_t count, float dryGain,
                       float wetGain) noexcept
    {
        feedAndBlendLoop (wet, feedback, input, written, count, dryGain, wetGain);
    }

    DelaysWritten chorusDelays (float* seconds, const float* wave, float sign, const float* depth, const float* time, std::size_t count) noexcept
    {
        return chorusDelayBatches<VectorKernels::Batch> (seconds, wave, sign, depth, time, count);
    }

    DelayPairWritten chorusDelayPair (float* left, float* right, const float* wave, const float* depth, const float* time,
                                      std::size_t count) noexcept
    {
        return chorusDelayPairBatches<VectorKernels::Batch> (left, right, wave, depth, time, count);
    }

    void tremolo (float* const* channels, std::size_t channelCount, const float* wave, std::size_t count, float dryGain,
                  float wetGain) noexcept
    {
        tremoloBatches<VectorKernels::Batch> (channels, channelCount, wave, count, dryGain, wetGain);
    }

    void pingPong (const PingPongStep& step) noexcept
    {
        // false: the wet signal goes to `out`; true, below, blends it straight into the input at
        // the dry/wet gains.
        pingPongSteps<false> (step);
    }

    void pingPongBlended (const PingPongStep& step) noexcept
    {
        pingPongSteps<true> (step);
    }

    Functions forSet (FmLaneKernel::InstructionSet set) noexcept
    {
        // The macro chooses among the AVX-512, AVX2 and baseline tables by `set`, this CPU and
        // this build. Each table lists its passes in the member order of Functions, so a pass
        // placed out of order would fill the wrong slot.
        return ILVEX_WIDEST_EFFECT_UNIT (
            set, (Functions { feedAndBlendAvx512, chorusDelaysAvx512, chorusDelayPairAvx512, tremoloAvx512, pingPongAvx512, pingPongBlendedAvx512 }),
            (Functions { feedAndBlendAvx2, chorusDelaysAvx2, chorusDelayPairAvx2, tremoloAvx2, pingPongAvx2, pingPongBlendedAvx2 }), baseline);
    }
}
