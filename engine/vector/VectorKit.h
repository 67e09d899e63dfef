#pragma once

#include <cstddef>

// Whole-buffer operations used throughout the engine. Each function works on `n` floats,
// allows the destination to alias any source (in-place use), and has plain, explicit
// semantics so that a scalar reference can check it. Nothing here allocates except
// allocateAligned.
namespace VectorKit
{
    // Kept for the call site in prepareToPlay; the kit needs no run-time set-up.
    void init() noexcept;

    void fill (float* dst, float value, int n) noexcept;
    void zero (float* dst, int n) noexcept;
    void copy (float* dst, const float* src, int n) noexcept;
    // dst[i] = start + i * slope
    void ramp (float* dst, float start, float slope, int n) noexcept;

    void add (float* dst, const float* a, const float* b, int n) noexcept;
    void subtract (float* dst, const float* a, const float* b, int n) noexcept;   // a - b
    void multiply (float* dst, const float* a, const float* b, int n) noexcept;
    void divide (float* dst, const float* a, const float* b, int n) noexcept;     // a / b

    void addConstant (float* dst, const float* src, float c, int n) noexcept;
    void subtractConstant (float* dst, const float* src, float c, int n) noexcept; // src - c
    void multiplyConstant (float* dst, const float* src, float c, int n) noexcept;
    void divideConstant (float* dst, const float* src, float c, int n) noexcept;   // src / c
    void constantDivide (float* dst, float c, const float* src, int n) noexcept;   // c / src
    void constantSubtract (float* dst, float c, const float* src, int n) noexcept; // c - src

    // dst += a * b and dst += a * c
    void multiplyAccumulate (float* dst, const float* a, const float* b, int n) noexcept;
    void multiplyConstantAccumulate (float* dst, const float* a, float c, int n) noexcept;
    // data = data * first * second (two roundings, as two passes would give), every result that
    // is not finite (NaN, infinite, or overflowed by a factor) set to 0; true when there was one.
    bool scaleKeepingFinite (float* data, float first, float second, int n) noexcept;

    void abs (float* dst, const float* src, int n) noexcept;
    void square (float* dst, const float* src, int n) noexcept;
    void sqrt (float* dst, const float* src, int n) noexcept;   // negative inputs give NaN

    // Reductions; all return 0 (and index 0) for n <= 0.
    float min (const float* src, int n) noexcept;
    float max (const float* src, int n) noexcept;
    float maxAbs (const float* src, int n) noexcept;
    float maxWithIndex (const float* src, int n, int& index) noexcept; // first index of the maximum
    void minMax (const float* src, int n, float& minimum, float& maximum) noexcept;
    // Both ends of minMax are 0: src[0] is 0 and every other value is 0 or NaN. One batched
    // pass, for the per-block checks that skip work when a buffer adds nothing.
    bool isConstantZero (const float* src, int n) noexcept;

    void minOf (float* dst, const float* a, const float* b, int n) noexcept; // element-wise
    void maxOf (float* dst, const float* a, const float* b, int n) noexcept;

    // clamp applies the upper bound first, then the lower one, so for low > high every
    // element ends up at low.
    void clamp (float* dst, const float* src, float low, float high, int n) noexcept;
    // Elements below `level` become `value` (thresholdLessThan) or above it (GreaterThan).
    void thresholdLessThan (float* dst, const float* src, float level, float value, int n) noexcept;
    void thresholdGreaterThan (float* dst, const float* src, float level, float value, int n) noexcept;

    // exp and cos agree with the C library within 2 ulps (exp within 3 above 88, and 0 where
    // the C library's result would be subnormal); sin within 1.2e-7 absolute (for |x| below
    // 2.5e4; beyond, it only stays within -1..1), tanh within 5.2e-7; the others match it exactly.
    void exp (float* dst, const float* src, int n) noexcept;
    void ln (float* dst, const float* src, int n) noexcept;     // <= 0 gives -inf or NaN, as std::log
    void log10 (float* dst, const float* src, int n) noexcept;
    void pow (float* dst, const float* base, const float* exponent, int n) noexcept;
    void powConstant (float* dst, const float* base, float exponent, int n) noexcept;
    void sin (float* dst, const float* src, int n) noexcept;
    void cos (float* dst, const float* src, int n) noexcept;
    // cos (2 pi x) of x in cycles, within 8.1e-7 of the exact value (no rounding of 2 pi x).
    void cosOfCycles (float* dst, const float* src, int n) noexcept;
    void tanh (float* dst, const float* src, int n) noexcept;
    void atan (float* dst, const float* src, int n) noexcept;

    void trunc (float* dst, const float* src, int n) noexcept;
    void round (float* dst, const float* src, int n) noexcept; // halves away from zero
    void frac (float* dst, const float* src, int n) noexcept;  // src - trunc(src), keeps the sign

    // One second-order IIR section, y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2], run in
    // double precision. Between calls it keeps the two delay values of the transposed direct
    // form II (s1 = b1 x - a1 y + s2, s2 = b2 x - a2 y), which carry over to new taps without
    // a jump. Outputs below the smallest normal float come out as 0 and delay values that have
    // decayed far below hearing are cleared, so a section falling silent never produces
    // subnormals. dst may be src.
    struct BiquadTaps
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    struct BiquadState
    {
        double s1 = 0.0, s2 = 0.0;
    };

    // Relies on flush-to-zero (ScopedFlushToZero) to keep subnormals out of its output.
    void biquad (float* dst, const float* src, int n, const BiquadTaps& taps, BiquadState& state) noexcept;

    // The longest call of biquadTogether in which cascades with and without an addend share
    // lanes without a pass of their own (an engine block).
    inline constexpr int biquadMixedLength = 256;

    // One cascade's calls of biquad, for running several side by side: `stages` sections with
    // the same taps one after the other (the first from src into dst, the others on dst in
    // place), section k keeping its memory at state[k * stateStride]. With an addend the first
    // filters src + addend (as add sums them). A caller that reads only every keepEvery-th
    // output, from the first, may find the others unwritten.
    // With `chunk` above 0 the call stands for calls of `chunk` samples one after the other
    // (the last may be shorter), the c-th with chunkTaps[c] instead of taps; keepEvery then
    // counts from each chunk's start.
    struct BiquadSection
    {
        float* dst = nullptr;
        const float* src = nullptr;
        BiquadTaps taps;
        BiquadState* state = nullptr;
        int stages = 1;
        int stateStride = 1;
        const float* addend = nullptr;
        int keepEvery = 1;
        int chunk = 0;
        const BiquadTaps* chunkTaps = nullptr;
    };

    // Every cascade's biquad calls over the same n samples, several cascades in the lanes of one
    // instruction: each cascade's output and delay values are those of its own biquad calls, bit
    // for bit while the signal stays finite. Independent cascades also overlap their recursions,
    // which one alone cannot. All have the same number of stages and the same chunk; they must
    // not share buffers or state. Cascades with and without an addend, or with another
    // keepEvery, may share a call, at their cheapest up to biquadMixedLength samples.
    void biquadTogether (const BiquadSection* sections, int count, int n) noexcept;
    // The same with four (eight) sections per instruction; defined where the build compiles its
    // AVX2 (AVX-512) unit (x86-64), and to be called only on a CPU that runs AVX2 (AVX-512
    // foundation). Callers pick one outside the audio thread and keep it as a BiquadLanes.
    void biquadTogetherAvx2 (const BiquadSection* sections, int count, int n) noexcept;
    void biquadTogetherAvx512 (const BiquadSection* sections, int count, int n) noexcept;
    using BiquadLanes = void (*) (const BiquadSection* sections, int count, int n) noexcept;

    // Two weighted sums over the same inputs x[i] = source[i] (+ addend[i], summed in float as
    // add sums them; addend may be null), in double: first = sum of wFirst[i] x[i], second = sum
    // of wSecond[i] x[i]. chunkWeightedSums works them out for each chunk of `every` samples of
    // n (the last may be shorter), into sums[c] for the c-th: a chunk of L samples takes the last
    // L of the `longest` weights. The terms are added in one fixed order, so every instruction
    // set gives the same bits. The wide ones are defined where the build compiles its AVX2
    // (AVX-512) unit and are to be called only on a CPU that runs that set; callers pick one
    // outside the audio thread and keep it as ChunkWeightedSums.
    struct WeightedSums
    {
        double first, second;
    };
    void chunkWeightedSums (const float* source, const float* addend, const double* wFirst, const double* wSecond,
                            int longest, int n, int every, WeightedSums* sums) noexcept;
    void chunkWeightedSumsAvx2 (const float* source, const float* addend, const double* wFirst, const double* wSecond,
                                int longest, int n, int every, WeightedSums* sums) noexcept;
    void chunkWeightedSumsAvx512 (const float* source, const float* addend, const double* wFirst, const double* wSecond,
                                  int longest, int n, int every, WeightedSums* sums) noexcept;
    using ChunkWeightedSums = void (*) (const float* source, const float* addend, const double* wFirst,
                                        const double* wSecond, int longest, int n, int every, WeightedSums* sums) noexcept;

    // Flush-to-zero and denormals-are-zero for the calling thread while it lives; the previous
    // mode comes back afterwards. Every render call of the engine runs under one, so no block
    // has to flush subnormals by itself.
    class ScopedFlushToZero
    {
    public:
        ScopedFlushToZero() noexcept;
        ~ScopedFlushToZero();

        ScopedFlushToZero (const ScopedFlushToZero&) = delete;
        ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

    private:
        unsigned long long previous = 0;
    };

    // 64-byte aligned storage; release accepts nullptr.
    float* allocateAligned (std::size_t count);
    void releaseAligned (float* data) noexcept;
}
