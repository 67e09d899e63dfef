// The effects' per-sample passes eight samples at a time for AVX2; the build compiles this unit
// alone with that flag.
#include "engine/effects/EffectPasses.h"

#if defined(__AVX2__)
#include "engine/effects/EffectPassesSteps.h"

#include <xsimd/xsimd.hpp>

// Each sample writes wet times feedback plus input to `written`, then replaces the input with its
// dry/wet blend; flatten inlines the shared loop so it is built with this unit's AVX2 flags.
[[gnu::flatten]] void EffectPasses::feedAndBlendAvx2 (const float* wet, const float* feedback, float* input, float* written,
                                                      std::size_t count, float dryGain, float wetGain) noexcept
{
    // For example input 0.5, wet 0.2, feedback 0.5, dryGain 1 and wetGain 0.5 give written 0.2 *
    // 0.5 + 0.5 = 0.6 and input 0.5 + 0.1 = 0.6.
    feedAndBlendLoop (wet, feedback, input, written, count, dryGain, wetGain);
}

[[gnu::flatten]] EffectPasses::DelaysWritten EffectPasses::chorusDelaysAvx2 (float* seconds, const float* wave, float sign, const float* depth,
                                                                             const float* time, std::size_t count) noexcept
{
    // Eight lanes per batch, the rest one by one; with sign 1, wave 1, depth 50 and time 10 the
    // delay is (0.1 + 1) * 10 * 0.001 = 0.011 s.
    return chorusDelayBatches<xsimd::batch<float, xsimd::avx2>> (seconds, wave, sign, depth, time, count);
}

[[gnu::flatten]] EffectPasses::DelayPairWritten EffectPasses::chorusDelayPairAvx2 (float* left, float* right, const float* wave,
                                                                                   const float* depth, const float* time,
                                                                                   std::size_t count) noexcept
{
    return chorusDelayPairBatches<xsimd::batch<float, xsimd::avx2>> (left, right, wave, depth, time, count);
}

[[gnu::flatten]] void EffectPasses::tremoloAvx2 (float* const* channels, std::size_t channelCount, const float* wave,
                                                 std::size_t count, float dryGain, float wetGain) noexcept
{
    // Each channel sample x becomes x * dryGain + (x * wave + x) * wetGain; x 1, wave -0.5,
    // dryGain 0 and wetGain 1 give 0.5.
    tremoloBatches<xsimd::batch<float, xsimd::avx2>> (channels, channelCount, wave, count, dryGain, wetGain);
}

[[gnu::flatten]] void EffectPasses::pingPongAvx2 (const PingPongStep& step) noexcept
{
    pingPongSteps<false> (step);
}

[[gnu::flatten]] void EffectPasses::pingPongBlendedAvx2 (const PingPongStep& step) noexcept
{
    pingPongSteps<true> (step);
}
#endif
