#pragma once

#include "engine/blocks/FmLanes.h"

#include <cstddef>

// The effects' passes that treat every sample alike, in one unit per instruction set; an effect
// picks its set in prepare. Every set gives the same values.
namespace EffectPasses
{
    // A feedback effect's last pass at a mix that holds for the call: `written` takes
    // wet * feedback + input (what goes back into the line, as multiplyAdd gives it), and the
    // input becomes its blend with the wet signal at the dry/wet gains.
    using FeedAndBlend = void (*) (const float* wet, const float* feedback, float* input, float* written, std::size_t count,
                                   float dryGain, float wetGain) noexcept;
    // The chorus's delay in seconds: time * (1 + sign * wave * depth * 0.002) ms; `seconds` may
    // be `wave`. Returns the shortest delay written, one below 0 (or NaN) counted as 0, and
    // whether every delay equals the first (as VectorKernels::allEqual), so a reader needs no scan.
    struct DelaysWritten
    {
        float shortest = 0.0f;
        bool allEqual = false;
    };
    // Both stereo channels' delays in one pass over the wave: channel 0's into `left` (sign 1),
    // channel 1's, its wave upside down, into `right` (sign -1), each as chorusDelays writes
    // and reports them. Neither output may be `wave`.
    struct DelayPairWritten
    {
        DelaysWritten channel[2];
    };
    using ChorusDelayPair = DelayPairWritten (*) (float* left, float* right, const float* wave, const float* depth,
                                                  const float* time, std::size_t count) noexcept;
    using ChorusDelays = DelaysWritten (*) (float* seconds, const float* wave, float sign, const float* depth, const float* time,
                                            std::size_t count) noexcept;
    // The tremolo at an amount that holds for the call, in place on every channel:
    // x * dryGain + (x * wave + x) * wetGain.
    using Tremolo = void (*) (float* const* channels, std::size_t channelCount, const float* wave, std::size_t count,
                              float dryGain, float wetGain) noexcept;

    // The delay's ping-pong step: channel 0 hears lineA at weight w = (stereo + 1) / 2 and lineB
    // for the rest (channel 1 the other way round); both taps are then scaled by the feedback:
    // lineA's fed-back tap is lineB's next input, and lineA's next input is the dry input plus
    // lineB's fed-back tap.
    struct PingPongStep
    {
        const float* a = nullptr;  // lineA's tap
        const float* b = nullptr;  // lineB's tap
        float* aFedBack = nullptr; // what goes into lineB
        bool nearIsA = true;
        const float* stereo = nullptr;
        const float* feedback = nullptr;
        float* in = nullptr;
        float* out = nullptr;
        float* toWrite = nullptr;
        std::size_t count = 0;
        float dryGain = 0.0f, wetGain = 0.0f;
    };
    // The wet signal goes to `out` (only `in` and `out` may be one buffer), or, blended, straight
    // into its blend with the input at the gains. The taps may lie anywhere, in the lines' rings
    // too, but no output may overlap them.
    using PingPong = void (*) (const PingPongStep& step) noexcept;

    struct Functions
    {
        FeedAndBlend feedAndBlend;
        ChorusDelays chorusDelays;
        ChorusDelayPair chorusDelayPair;
        Tremolo tremolo;
        PingPong pingPong;
        PingPong pingPongBlended;
    };

    // The baseline's passes.
    void feedAndBlend (const float* wet, const float* feedback, float* input, float* written, std::size_t count, float dryGain,
                       float wetGain) noexcept;
    DelaysWritten chorusDelays (float* seconds, const float* wave, float sign, const float* depth, const float* time, std::size_t count) noexcept;
    DelayPairWritten chorusDelayPair (float* left, float* right, const float* wave, const float* depth, const float* time,
                                      std::size_t count) noexcept;
    void tremolo (float* const* channels, std::size_t channelCount, const float* wave, std::size_t count, float dryGain,
                  float wetGain) noexcept;
    void pingPong (const PingPongStep& step) noexcept;
    void pingPongBlended (const PingPongStep& step) noexcept;
    // The same eight samples at a time; defined where the build compiles its AVX2 unit (x86-64),
    // to be called only on a CPU that runs AVX2.
    void feedAndBlendAvx2 (const float* wet, const float* feedback, float* input, float* written, std::size_t count,
                           float dryGain, float wetGain) noexcept;
    DelaysWritten chorusDelaysAvx2 (float* seconds, const float* wave, float sign, const float* depth, const float* time,
                                    std::size_t count) noexcept;
    DelayPairWritten chorusDelayPairAvx2 (float* left, float* right, const float* wave, const float* depth, const float* time,
                                          std::size_t count) noexcept;
    void tremoloAvx2 (float* const* channels, std::size_t channelCount, const float* wave, std::size_t count, float dryGain,
                      float wetGain) noexcept;
    void pingPongAvx2 (const PingPongStep& step) noexcept;
    void pingPongBlendedAvx2 (const PingPongStep& step) noexcept;
    // The same sixteen samples at a time; defined where the build compiles its AVX-512 unit
    // (x86-64), to be called only on a CPU that runs AVX-512 foundation.
    void feedAndBlendAvx512 (const float* wet, const float* feedback, float* input, float* written, std::size_t count,
                             float dryGain, float wetGain) noexcept;
    DelaysWritten chorusDelaysAvx512 (float* seconds, const float* wave, float sign, const float* depth, const float* time,
                                      std::size_t count) noexcept;
    DelayPairWritten chorusDelayPairAvx512 (float* left, float* right, const float* wave, const float* depth, const float* time,
                                            std::size_t count) noexcept;
    void tremoloAvx512 (float* const* channels, std::size_t channelCount, const float* wave, std::size_t count, float dryGain,
                        float wetGain) noexcept;
    void pingPongAvx512 (const PingPongStep& step) noexcept;
    void pingPongBlendedAvx512 (const PingPongStep& step) noexcept;

    inline constexpr Functions baseline { feedAndBlend, chorusDelays, chorusDelayPair, tremolo, pingPong, pingPongBlended };
    // The widest passes `set`, this CPU and this build allow; pick them outside the audio thread.
    Functions forSet (FmLaneKernel::InstructionSet set) noexcept;
}
