#include "engine/blocks/FmLanes.h"
#include "engine/vector/VectorKit.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

// The lane kernel alone on fourteen voices of a patch like the instrument benchmark's heavy one:
// algorithm 6 (index 5), vibrato on every voice (the note's frequency moves every sample), two
// at the block size the instrument benchmarks use. "Steady" is the held notes after their attacks:
// envelopes and feedback hold, the feedback operator rests at 0, one voice's level moves; "attack"
// has every envelope, the feedback and two levels of every voice moving.
namespace
{
    constexpr std::size_t voiceCount = 14;
    constexpr std::size_t blockSize = 256;
    constexpr double sampleRate = 48000.0;
    constexpr std::size_t operators = EngineLimits::operatorCount;

    struct Voice
    {
        std::vector<float> noteHz = std::vector<float> (blockSize);
        std::array<std::vector<float>, operators> envelope;
        std::array<std::vector<float>, operators> volume;
        std::vector<float> feedback = std::vector<float> (blockSize);
        std::array<double, operators> phase {};
        float feedbackMemory = 0.0f;
        std::vector<float> output = std::vector<float> (blockSize);
    };

    struct Voices
    {
        std::vector<Voice> voices = std::vector<Voice> (voiceCount);
        std::vector<FmVoiceLane> lanes = std::vector<FmVoiceLane> (voiceCount);

        explicit Voices (bool attack)
        {
            constexpr std::array<float, operators> ratios { 1.0f, 2.0f, 3.0f, 7.0f };
            for (std::size_t v = 0; v < voiceCount; ++v)
            {
                auto& voice = voices[v];
                auto& lane = lanes[v];
                const float noteHz = 65.4f * std::pow (2.0f, (float) v * 0.25f);
                for (std::size_t i = 0; i < blockSize; ++i)
                {
                    voice.noteHz[i] = noteHz * (1.0f + 0.01f * std::sin (0.01f * (float) (i + 17 * v)));
                    voice.feedback[i] = attack ? 0.3f + 0.1f * (float) i / (float) blockSize : 0.3f;
                }
                for (std::size_t k = 0; k < operators; ++k)
                {
                    const float held = k < 3 ? 0.8f : 0.0f;
                    voice.envelope[k].resize (blockSize);
                    voice.volume[k].resize (blockSize);
                    for (std::size_t i = 0; i < blockSize; ++i)
                    {
                        voice.envelope[k][i] = attack ? 0.2f + 0.5f * (float) i / (float) blockSize : held;
                        voice.volume[k][i] = -6.0f * (float) k - 0.01f * (float) i;
                    }
                    auto& op = lane.operators[k];
                    op.frequency = voice.noteHz.data();
                    op.ratio = ratios[k];
                    op.envelope = voice.envelope[k].data();
                    op.envelopeHolds = ! attack;
                    op.volume = (attack && (k == 1 || k == 2)) || (v == 0 && k == 2) ? voice.volume[k].data() : nullptr;
                    op.gain = 0.5f;
                    op.phase = &voice.phase[k];
                    op.secondsPerSample = 1.0 / sampleRate;
                }
                lane.algorithm = &fmAlgorithms[5];
                lane.feedback = voice.feedback.data();
                lane.feedbackMemory = &voice.feedbackMemory;
                lane.output = voice.output.data();
            }
        }
    };

    void renderLanes (benchmark::State& state, FmLaneKernel::InstructionSet set, bool attack)
    {
        FmLaneKernel kernel;
        if (! kernel.choose (set))
        {
            state.SkipWithError ("instruction set not available");
            return;
        }
        Voices voices (attack);
        const VectorKit::ScopedFlushToZero flushToZero;
        for (auto _ : state)
        {
            kernel.render (voices.lanes.data(), voiceCount, blockSize);
            benchmark::DoNotOptimize (voices.voices[0].output.data());
        }
    }

    // The note frequencies of the same fourteen voices, notes 36, 39, ... 75 with a vibrato of a
    // fifth of a semitone: what each voice converts before the kernel runs.
    void noteFrequencies (benchmark::State& state, void (*convert) (float*, const float*, std::size_t) noexcept)
    {
        std::vector<std::vector<float>> notes (voiceCount, std::vector<float> (blockSize));
        for (std::size_t v = 0; v < voiceCount; ++v)
            for (std::size_t i = 0; i < blockSize; ++i)
                notes[v][i] = 36.0f + 3.0f * (float) v + 0.2f * std::sin (0.003f * (float) (i + 100 * v));
        std::vector<float> hz (blockSize);
        for (auto _ : state)
            for (const auto& voice : notes)
            {
                convert (hz.data(), voice.data(), blockSize);
                benchmark::DoNotOptimize (hz.data());
            }
    }
}

BENCHMARK_CAPTURE (noteFrequencies, avx512, &FmLaneEntries::noteFrequenciesAvx512);
BENCHMARK_CAPTURE (renderLanes, steadyAvx512, FmLaneKernel::InstructionSet::avx512, false);
BENCHMARK_CAPTURE (renderLanes, attackAvx512, FmLaneKernel::InstructionSet::avx512, true);
BENCHMARK_CAPTURE (renderLanes, steadyAvx2, FmLaneKernel::InstructionSet::avx2, false);
BENCHMARK_CAPTURE (renderLanes, attackAvx2, FmLaneKernel::InstructionSet::avx2, true);
BENCHMARK_MAIN();
