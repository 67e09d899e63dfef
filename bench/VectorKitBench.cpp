// The vector kit's hot operations against the plain scalar loop they replace. Each benchmark
// reports items per second, that is samples per second; the kit should never be the slower.

#include "engine/blocks/BiquadFilter.h"
#include "engine/vector/VectorKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // One block length serves every single-section case, so each iteration is 4096 samples and
    // items per second compare directly between a kit run and its scalar twin.
    constexpr int blockSize = 4096;

    // A fixed seed makes the input repeat from run to run; values fall in [low, high), one per
    // sample of the block.
    std::vector<float> uniform (float low, float high, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (low, high);
        std::vector<float> v (blockSize);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    template <typename Operation>
    void runUnary (benchmark::State& state, float low, float high, Operation operation)
    {
        // Seed 1 for every unary case means a kit benchmark and its scalar partner with the same
        // range work on identical samples.
        const auto input = uniform (low, high, 1);
        std::vector<float> output (blockSize);
        for (auto _ : state)
        {
            operation (output.data(), input.data(), blockSize);
            benchmark::DoNotOptimize (output.data());
            // Without DoNotOptimize and ClobberMemory the compiler could drop a loop whose output
            // is never read, and the timing would measure nothing.
            benchmark::ClobberMemory();
        }
        // Reports samples per second: 1000 iterations give 4,096,000 items.
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    template <typename Operation>
    void runBinary (benchmark::State& state, Operation operation)
    {
        // Bases stay positive because std::pow of a negative base with a fractional exponent
        // yields NaN; the two seeds differ so base and exponent are not the same sequence.
        const auto base = uniform (0.01f, 10.0f, 2);
        const auto exponent = uniform (-3.0f, 3.0f, 3);
        std::vector<float> output (blockSize);
        for (auto _ : state)
        {
            operation (output.data(), base.data(), exponent.data(), blockSize);
            benchmark::DoNotOptimize (output.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // The plain loops, as a block would write them without the kit.
    void scalarExp (float* d, const float* s, int n) { for (int i = 0; i < n; ++i) d[i] = std::exp (s[i]); }
    void scalarSin (float* d, const float* s, int n) { for (int i = 0; i < n; ++i) d[i] = std::sin (s[i]); }
    void scalarCos (float* d, const float* s, int n) { for (int i = 0; i < n; ++i) d[i] = std::cos (s[i]); }
    void scalarTanh (float* d, const float* s, int n) { for (int i = 0; i < n; ++i) d[i] = std::tanh (s[i]); }
    void scalarPow (float* d, const float* b, const float* e, int n) { for (int i = 0; i < n; ++i) d[i] = std::pow (b[i], e[i]); }
    void scalarPowConstant (float* d, const float* b, int n) { for (int i = 0; i < n; ++i) d[i] = std::pow (b[i], 1.5f); }

    // Direct form I in float: the textbook section.
    void scalarBiquad (float* d, const float* s, int n, const VectorKit::BiquadTaps& t, float (&z)[4])
    {
        // z holds the previous two inputs and outputs in the order x1, x2, y1, y2, and is written
        // back at the end, so the filter continues seamlessly into the next call.
        float x1 = z[0], x2 = z[1], y1 = z[2], y2 = z[3];
        for (int i = 0; i < n; ++i)
        {
            const float x = s[i];
            // The feedback taps are subtracted, so a1 and a2 carry the sign they have in the
            // denominator 1 + a1 z^-1 + a2 z^-2.
            const float y = t.b0 * x + t.b1 * x1 + t.b2 * x2 - t.a1 * y1 - t.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            d[i] = y;
        }
        z[0] = x1;
        z[1] = x2;
        z[2] = y1;
        z[3] = y2;
    }

    // A 1 kHz low-pass at 44.1 kHz, Q = 1.
    constexpr VectorKit::BiquadTaps lowPass { 0.0046f, 0.0092f, 0.0046f, -1.8614f, 0.8798f };
}

static void KitExp (benchmark::State& s) { runUnary (s, -10.0f, 10.0f, VectorKit::exp); }
static void ScalarExp (benchmark::State& s) { runUnary (s, -10.0f, 10.0f, scalarExp); }
static void KitSin (benchmark::State& s) { runUnary (s, -8.0f, 8.0f, VectorKit::sin); }
static void ScalarSin (benchmark::State& s) { runUnary (s, -8.0f, 8.0f, scalarSin); }
static void KitCos (benchmark::State& s) { runUnary (s, -8.0f, 8.0f, VectorKit::cos); }
static void ScalarCos (benchmark::State& s) { runUnary (s, -8.0f, 8.0f, scalarCos); }
static void KitTanh (benchmark::State& s) { runUnary (s, -5.0f, 5.0f, VectorKit::tanh); }
static void ScalarTanh (benchmark::State& s) { runUnary (s, -5.0f, 5.0f, scalarTanh); }
static void KitPow (benchmark::State& s) { runBinary (s, VectorKit::pow); }
static void ScalarPow (benchmark::State& s) { runBinary (s, scalarPow); }
static void KitPowConstant (benchmark::State& s)
{
    // The lambda fixes the exponent at 1.5 to fit the unary signature; inputs in [0, 1) match the
    // scalar case.
    runUnary (s, 0.0f, 1.0f, [] (float* d, const float* b, int n) { VectorKit::powConstant (d, b, 1.5f, n); });
}
static void ScalarPowConstant (benchmark::State& s) { runUnary (s, 0.0f, 1.0f, scalarPowConstant); }

static void KitBiquad (benchmark::State& s)
{
    // The state lives outside the lambda and is captured by reference, so it persists across
    // iterations just as z does for the scalar version.
    VectorKit::BiquadState z;
    runUnary (s, -1.0f, 1.0f, [&z] (float* d, const float* x, int n) { VectorKit::biquad (d, x, n, lowPass, z); });
}

static void ScalarBiquad (benchmark::State& s)
{
    float z[4] = {};
    runUnary (s, -1.0f, 1.0f, [&z] (float* d, const float* x, int n) { scalarBiquad (d, x, n, lowPass, z); });
}

// The voice filters of 14 voices side by side, over n samples per call with one or two sections
// each, the call cut into chunks of `chunk` samples (0: none) with taps of their own (the main
// filter runs a block in chunks of 64): items are voice-samples.
static void voiceFiltersTogether (benchmark::State& s, FmLaneKernel::InstructionSet set, int chunk = 0)
{
    constexpr int voices = 14;
    // range(0) is samples per call and range(1) is sections per voice, as the Args pairs below
    // give them.
    const int n = (int) s.range (0), stages = (int) s.range (1);
    // One taps entry per chunk, rounded up: 256 samples in chunks of 64 give 4, 70 samples give 2;
    // with chunk 0 the vector is empty.
    std::vector<VectorKit::BiquadTaps> chunkTaps (chunk > 0 ? (std::size_t) ((n + chunk - 1) / chunk) : 0, lowPass);
    const auto lanes = BiquadFilter::lanesFor (set);
    std::vector<std::vector<float>> buffers;
    // States are voice-major: voice v owns entries v*stages up to v*stages+stages-1, and each
    // section is given the first of them.
    std::vector<VectorKit::BiquadState> states ((std::size_t) (voices * stages));
    std::vector<VectorKit::BiquadSection> sections (voices);
    for (int v = 0; v < voices; ++v)
    {
        // Each voice gets its own seed; the pointer taken stays valid when later push_backs move
        // the inner vectors, since a move keeps their storage.
        buffers.push_back (uniform (-1.0f, 1.0f, 10 + (unsigned) v));
        // The same buffer is passed for both pointers, so each iteration filters what the previous
        // one left there.
        sections[(std::size_t) v] = { buffers.back().data(), buffers.back().data(), lowPass, &states[(std::size_t) (v * stages)], stages };
        sections[(std::size_t) v].chunk = chunk;
        sections[(std::size_t) v].chunkTaps = chunkTaps.data();
    }
    for (auto _ : s)
    {
        lanes (sections.data(), voices, n);
        benchmark::ClobberMemory();
    }
    // Items are voice-samples: 14 voices at 64 samples make 896 per iteration.
    s.SetItemsProcessed (s.iterations() * voices * n);
}
static void KitBiquadVoicesBaseline (benchmark::State& s) { voiceFiltersTogether (s, FmLaneKernel::InstructionSet::portable); }
static void KitBiquadVoicesAvx2 (benchmark::State& s) { voiceFiltersTogether (s, FmLaneKernel::InstructionSet::avx2); }
static void KitBiquadVoicesAvx512 (benchmark::State& s) { voiceFiltersTogether (s, FmLaneKernel::InstructionSet::avx512); }
static void KitBiquadVoiceChunksAvx2 (benchmark::State& s) { voiceFiltersTogether (s, FmLaneKernel::InstructionSet::avx2, 64); }
static void KitBiquadVoiceChunksAvx512 (benchmark::State& s) { voiceFiltersTogether (s, FmLaneKernel::InstructionSet::avx512, 64); }

BENCHMARK (KitExp);
BENCHMARK (ScalarExp);
BENCHMARK (KitSin);
BENCHMARK (ScalarSin);
BENCHMARK (KitCos);
BENCHMARK (ScalarCos);
BENCHMARK (KitTanh);
BENCHMARK (ScalarTanh);
BENCHMARK (KitPow);
BENCHMARK (ScalarPow);
BENCHMARK (KitPowConstant);
BENCHMARK (ScalarPowConstant);
BENCHMARK (KitBiquad);
BENCHMARK (ScalarBiquad);
BENCHMARK (KitBiquadVoicesBaseline)->Args ({ 64, 1 })->Args ({ 256, 1 })->Args ({ 64, 2 });
BENCHMARK (KitBiquadVoicesAvx2)->Args ({ 64, 1 })->Args ({ 256, 1 })->Args ({ 64, 2 });
BENCHMARK (KitBiquadVoicesAvx512)->Args ({ 64, 1 })->Args ({ 256, 1 })->Args ({ 64, 2 });
// Chunked runs use 256 samples with two sections, four chunks of 64 each.
BENCHMARK (KitBiquadVoiceChunksAvx2)->Args ({ 256, 2 });
BENCHMARK (KitBiquadVoiceChunksAvx512)->Args ({ 256, 2 });

BENCHMARK_MAIN();
