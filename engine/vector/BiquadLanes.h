#pragma once

// The body of VectorKit's biquadTogether, included only by the units that compile it for one
// instruction set each (VectorKit.cpp, BiquadLanesAvx2.cpp, BiquadLanesAvx512.cpp). Everything
// lives in an anonymous namespace and each entry point inlines it whole, so no code compiled for
// a wide set is ever shared with a unit built for a narrower one.

#include "engine/vector/VectorKit.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <array>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{
    // Several biquad sections side by side, one per double lane of Arch's batch (a group).
    //
    // Samples move several at a time (eight where a batch holds four or more sections, else
    // four): they are loaded and stored with a transpose instead of one lane at a time. With
    // AVX-512's 32 registers two groups run in lockstep, so that the transposes and the other
    // group's recursion fill the time each recursion waits on its last outputs; with 16 registers
    // interleaving groups gained nothing (measured with two and four; slower where the registers
    // ran out), so they run one after another.
    // What a section without an addend adds where it shares a group with sections that have one.
    constexpr auto negativeZeros = [] {
        std::array<float, VectorKit::biquadMixedLength> zeros {};
        zeros.fill (-0.0f);
        return zeros;
    }();

    // Eight samples of a group's sections as floats, gathered and transposed but not yet widened
    // to the lanes: one row of eight floats per lane where the set has no wider shuffles.
    template <int width, class Lanes>
    struct GatheredRows
    {
        static constexpr int count = 8;
        Lanes rows[count];
    };
#if defined(__AVX__)
    template <class Lanes>
    struct GatheredRows<4, Lanes>
    {
        static constexpr int count = 4;
        __m256 rows[count];
    };
#endif
#if defined(__AVX512F__)
    template <class Lanes>
    struct GatheredRows<8, Lanes>
    {
        static constexpr int count = 4;
        __m512 rows[count];
    };
#endif

    template <class Arch>
    struct BiquadLaneGroups
    {
        using Lanes = xsimd::batch<double, Arch>;
        using Section = VectorKit::BiquadSection;
        static constexpr int width = (int) Lanes::size;
        // Samples a step: AVX's 256-bit rows transpose eight samples for the shuffles of four.
        static constexpr int stepLength = width >= 4 ? 8 : 4;

        // Runs every section's cascade; a last lone one goes through VectorKit::biquad.
        static void run (const Section* sections, int count, int n) noexcept
        {
            const int full = count / width, left = count % width;
            // The last group is filled up with copies of its last section: a copy reads what its
            // original reads and computes, bit for bit, what its original computes, so its stores
            // (after the group's loads) write the very same values.
            Section padded[width];
            if (left > 1)
                for (int lane = 0; lane < width; ++lane)
                    padded[lane] = sections[full * width + (lane < left ? lane : left - 1)];
            const int groups = full + (left > 1 ? 1 : 0);
            const auto groupAt = [&] (int g) { return g < full ? sections + g * width : padded; };

            int g = 0;
            if constexpr (pairsGroups)
                for (; g + 1 < groups; g += 2)
                {
                    Section one[width], other[width];
                    makeAlike (groupAt (g), n, one);
                    makeAlike (groupAt (g + 1), n, other);
                    if (! runTogether (one, other, n))
                    {
                        runCascade (one, n);
                        runCascade (other, n);
                    }
                }
            for (; g < groups; ++g)
            {
                Section alike[width];
                makeAlike (groupAt (g), n, alike);
                runCascade (alike, n);
            }
            if (left == 1)
                runAlone (sections[count - 1], n);
        }

        static constexpr bool pairsGroups = width == 8;

        // Runs two groups of one or two plain stages in lockstep; false for any other pair.
        static bool runTogether (const Section* one, const Section* other, int n) noexcept
        {
            const int stages = one[0].stages;
            const bool plain = one[0].addend == nullptr && other[0].addend == nullptr && one[0].keepEvery == 1 && other[0].keepEvery == 1;
            if (! plain || stages != other[0].stages || stages > 2)
                return false;
            if (stages == 2)
                runTwoGroups<2, false, false> (one, other, n);
            else
                runTwoGroups<1, false, false> (one, other, n);
            return true;
        }

        static const VectorKit::BiquadTaps& tapsOf (const Section& section, int chunk) noexcept
        {
            return section.chunk > 0 ? section.chunkTaps[chunk] : section.taps;
        }

        // The length of the calls a call of n samples stands for.
        static int chunkOf (const Section& section, int n) noexcept
        {
            return section.chunk > 0 ? section.chunk : n;
        }

        // A cascade alone, through biquad chunk by chunk.
        static void runAlone (const Section& alone, int n) noexcept
        {
            const float* input = alone.src;
            if (alone.addend != nullptr)
            {
                VectorKit::add (alone.dst, alone.src, alone.addend, n);
                input = alone.dst;
            }
            const int chunk = chunkOf (alone, n);
            for (int start = 0, c = 0; start < n; start += chunk, ++c)
            {
                const int length = std::min (chunk, n - start);
                for (int k = 0; k < alone.stages; ++k)
                    VectorKit::biquad (alone.dst + start, (k == 0 ? input : alone.dst) + start, length, tapsOf (alone, c),
                                       alone.state[k * alone.stateStride]);
            }
        }

        // A group whose sections differ in having an addend or in keepEvery is made alike: every
        // output stored, and the sections without an addend add -0, which leaves every sample as
        // it is (-0 and NaN included). Past the row of -0 the others add theirs in a pass first.
        static void makeAlike (const Section* group, int n, Section (&alike)[width]) noexcept
        {
            bool anySummed = false, allSummed = true, sameKeep = true;
            for (int lane = 0; lane < width; ++lane)
            {
                anySummed = anySummed || group[lane].addend != nullptr;
                allSummed = allSummed && group[lane].addend != nullptr;
                sameKeep = sameKeep && group[lane].keepEvery == group[0].keepEvery;
            }
            const bool mixed = anySummed && ! allSummed;
            for (int lane = 0; lane < width; ++lane)
            {
                alike[lane] = group[lane];
                if (! sameKeep)
                    alike[lane].keepEvery = 1;
                if (! mixed)
                    continue;
                if (n > VectorKit::biquadMixedLength && alike[lane].addend != nullptr)
                {
                    VectorKit::add (alike[lane].dst, alike[lane].src, alike[lane].addend, n);
                    alike[lane].src = alike[lane].dst;
                    alike[lane].addend = nullptr;
                }
                else if (n <= VectorKit::biquadMixedLength && alike[lane].addend == nullptr)
                    alike[lane].addend = negativeZeros.data();
            }
        }

        // The stages of a group's cascades, two at a time in one sample loop: the second takes
        // the first's outputs (rounded to float, as stored) straight from the registers. Only
        // the first pass adds the addend, only the last may leave outputs out.
        static void runCascade (const Section* group, int n) noexcept
        {
            const int stages = group[0].stages;
            const bool sparse = group[0].keepEvery > 1 && group[0].keepEvery % stepLength == 0;
            Section later[width];
            for (int k = 0; k < stages; k += 2)
            {
                const Section* first = group;
                if (k > 0)
                {
                    for (int lane = 0; lane < width; ++lane)
                    {
                        later[lane] = group[lane];
                        later[lane].src = later[lane].dst;
                        later[lane].addend = nullptr;
                        later[lane].state += k * later[lane].stateStride;
                    }
                    first = later;
                }
                const bool summed = first[0].addend != nullptr, last = stages - k <= 2;
                if (stages - k >= 2)
                    runPass<2> (first, n, summed, sparse && last);
                else
                    runPass<1> (first, n, summed, sparse && last);
            }
        }

        template <int stages>
        static void runPass (const Section* group, int n, bool summed, bool sparse) noexcept
        {
            if (summed)
            {
                if (sparse)
                    runGroup<stages, true, true> (group, n);
                else
                    runGroup<stages, true, false> (group, n);
            }
            else if (sparse)
                runGroup<stages, false, true> (group, n);
            else
                runGroup<stages, false, false> (group, n);
        }

        // Sample i of a section's input: src, or src + addend summed in float.
        template <bool summed>
        static float inputAt (const Section& section, int i) noexcept
        {
            if constexpr (summed)
                return section.src[i] + section.addend[i];
            return section.src[i];
        }

        // Sample i of each section of a group, one per lane: of its input, or of its output
        // (the input of a later stage).
        template <bool summed>
        static Lanes load (const Section* group, int i, bool fromOutput = false) noexcept
        {
            alignas (64) double values[width];
            for (int lane = 0; lane < width; ++lane)
                values[lane] = fromOutput ? group[lane].dst[i] : inputAt<summed> (group[lane], i);
            return Lanes::load_aligned (values);
        }

#if defined(__SSE2__)
        // Samples i to i + 3 of a section's input.
        template <bool summed>
        static __m128 fourOf (const Section& section, int i) noexcept
        {
            if constexpr (summed)
                return _mm_add_ps (_mm_loadu_ps (section.src + i), _mm_loadu_ps (section.addend + i));
            return _mm_loadu_ps (section.src + i);
        }
#endif
#if defined(__AVX__)
        // Samples i to i + 7 of a section's input.
        template <bool summed>
        static __m256 eightOf (const Section& section, int i) noexcept
        {
            if constexpr (summed)
                return _mm256_add_ps (_mm256_loadu_ps (section.src + i), _mm256_loadu_ps (section.addend + i));
            return _mm256_loadu_ps (section.src + i);
        }
#endif

        // Each lane rounded to float and back, as a stage's output is stored and read again.
        static Lanes throughFloat (const Lanes& y) noexcept
        {
#if defined(__AVX512F__)
            if constexpr (width == 8)
                return _mm512_cvtps_pd (_mm512_cvtpd_ps (y));
#endif
#if defined(__AVX__)
            if constexpr (width == 4)
                return _mm256_cvtps_pd (_mm256_cvtpd_ps (y));
#endif
#if defined(__SSE2__)
            if constexpr (width == 2)
                return _mm_cvtps_pd (_mm_cvtpd_ps (y));
#endif
            alignas (64) double values[width];
            y.store_aligned (values);
            for (int lane = 0; lane < width; ++lane)
                values[lane] = (double) (float) values[lane];
            return Lanes::load_aligned (values);
        }

        // Each lane rounded to float (the rounding of a float cast), into its section's sample i.
        static void store (const Section* group, int i, const Lanes& y) noexcept
        {
            alignas (64) double values[width];
            y.store_aligned (values);
            for (int lane = 0; lane < width; ++lane)
                group[lane].dst[i] = (float) values[lane];
        }

#if defined(__AVX512F__)
        // Samples i to i + 3 of sections 0 to 3, each section's four in a row.
        template <bool summed>
        static __m512 fourEach (const Section* sections, int i) noexcept
        {
            __m512 all = _mm512_castps128_ps512 (fourOf<summed> (sections[0], i));
            all = _mm512_insertf32x4 (all, fourOf<summed> (sections[1], i), 1);
            all = _mm512_insertf32x4 (all, fourOf<summed> (sections[2], i), 2);
            return _mm512_insertf32x4 (all, fourOf<summed> (sections[3], i), 3);
        }

        static __m256 upperHalf (const __m512& all) noexcept
        {
            return _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (all), 1));
        }

        static __m512 halves (const __m256& lower, const __m256& upper) noexcept
        {
            return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_castps_pd (lower)), _mm256_castps_pd (upper), 1));
        }
#endif

        // Samples i to i + 3 of each section of a group: x[k] holds sample i + k.
        template <bool summed>
        static void loadFour (const Section* group, int i, Lanes* x) noexcept
        {
#if defined(__AVX512F__)
            if constexpr (width == 8)
            {
                // Sections 0-3 and 4-7 as four samples each, then samples 0 and 1 (2 and 3) of
                // all eight picked from the two.
                const __m512 low = fourEach<summed> (group, i), high = fourEach<summed> (group + 4, i);
                const __m512 early = _mm512_permutex2var_ps (low, _mm512_setr_epi32 (0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29), high);
                const __m512 late = _mm512_permutex2var_ps (low, _mm512_setr_epi32 (2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19, 23, 27, 31), high);
                x[0] = _mm512_cvtps_pd (_mm512_castps512_ps256 (early));
                x[1] = _mm512_cvtps_pd (upperHalf (early));
                x[2] = _mm512_cvtps_pd (_mm512_castps512_ps256 (late));
                x[3] = _mm512_cvtps_pd (upperHalf (late));
                return;
            }
#endif
#if defined(__AVX__)
            if constexpr (width == 4)
            {
                __m128 r0 = fourOf<summed> (group[0], i), r1 = fourOf<summed> (group[1], i);
                __m128 r2 = fourOf<summed> (group[2], i), r3 = fourOf<summed> (group[3], i);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                x[0] = _mm256_cvtps_pd (r0);
                x[1] = _mm256_cvtps_pd (r1);
                x[2] = _mm256_cvtps_pd (r2);
                x[3] = _mm256_cvtps_pd (r3);
                return;
            }
#endif
#if defined(__SSE2__)
            if constexpr (width == 2)
            {
                const __m128 first = fourOf<summed> (group[0], i), second = fourOf<summed> (group[1], i);
                const __m128 low = _mm_unpacklo_ps (first, second), high = _mm_unpackhi_ps (first, second);
                x[0] = _mm_cvtps_pd (low);
                x[1] = _mm_cvtps_pd (_mm_movehl_ps (low, low));
                x[2] = _mm_cvtps_pd (high);
                x[3] = _mm_cvtps_pd (_mm_movehl_ps (high, high));
                return;
            }
#endif
            for (int k = 0; k < 4; ++k)
                x[k] = load<summed> (group, i + k);
        }

        // y[k] rounded to float into sample i + k of each section of a group.
        static void storeFour (const Section* group, int i, const Lanes* y) noexcept
        {
#if defined(__AVX512F__)
            if constexpr (width == 8)
            {
                // Samples 0 and 1 (2 and 3) of all eight, then four samples of each section.
                const __m512 early = halves (_mm512_cvtpd_ps (y[0]), _mm512_cvtpd_ps (y[1]));
                const __m512 late = halves (_mm512_cvtpd_ps (y[2]), _mm512_cvtpd_ps (y[3]));
                const __m512 low = _mm512_permutex2var_ps (early, _mm512_setr_epi32 (0, 8, 16, 24, 1, 9, 17, 25, 2, 10, 18, 26, 3, 11, 19, 27), late);
                const __m512 high = _mm512_permutex2var_ps (early, _mm512_setr_epi32 (4, 12, 20, 28, 5, 13, 21, 29, 6, 14, 22, 30, 7, 15, 23, 31), late);
                _mm_storeu_ps (group[0].dst + i, _mm512_castps512_ps128 (low));
                _mm_storeu_ps (group[1].dst + i, _mm512_extractf32x4_ps (low, 1));
                _mm_storeu_ps (group[2].dst + i, _mm512_extractf32x4_ps (low, 2));
                _mm_storeu_ps (group[3].dst + i, _mm512_extractf32x4_ps (low, 3));
                _mm_storeu_ps (group[4].dst + i, _mm512_castps512_ps128 (high));
                _mm_storeu_ps (group[5].dst + i, _mm512_extractf32x4_ps (high, 1));
                _mm_storeu_ps (group[6].dst + i, _mm512_extractf32x4_ps (high, 2));
                _mm_storeu_ps (group[7].dst + i, _mm512_extractf32x4_ps (high, 3));
                return;
            }
#endif
#if defined(__AVX__)
            if constexpr (width == 4)
            {
                __m128 r0 = _mm256_cvtpd_ps (y[0]), r1 = _mm256_cvtpd_ps (y[1]);
                __m128 r2 = _mm256_cvtpd_ps (y[2]), r3 = _mm256_cvtpd_ps (y[3]);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                _mm_storeu_ps (group[0].dst + i, r0);
                _mm_storeu_ps (group[1].dst + i, r1);
                _mm_storeu_ps (group[2].dst + i, r2);
                _mm_storeu_ps (group[3].dst + i, r3);
                return;
            }
#endif
#if defined(__SSE2__)
            if constexpr (width == 2)
            {
                const __m128 early = _mm_movelh_ps (_mm_cvtpd_ps (y[0]), _mm_cvtpd_ps (y[1]));
                const __m128 late = _mm_movelh_ps (_mm_cvtpd_ps (y[2]), _mm_cvtpd_ps (y[3]));
                _mm_storeu_ps (group[0].dst + i, _mm_shuffle_ps (early, late, _MM_SHUFFLE (2, 0, 2, 0)));
                _mm_storeu_ps (group[1].dst + i, _mm_shuffle_ps (early, late, _MM_SHUFFLE (3, 1, 3, 1)));
                return;
            }
#endif
            for (int k = 0; k < 4; ++k)
                store (group, i + k, y[k]);
        }

#if defined(__AVX__)
        // Four rows of eight floats transposed within each 128-bit half: row k then holds sample
        // k of the four rows in its lower half and sample k + 4 in its upper half. It is its own
        // inverse.
        static void transposeHalves (__m256& r0, __m256& r1, __m256& r2, __m256& r3) noexcept
        {
            const __m256 t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
            const __m256 t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
            r0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
            r1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
            r2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
            r3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        }
#endif
#if defined(__AVX512F__)
        // The same within each 128-bit quarter of four rows of sixteen.
        static void transposeQuarters (__m512& r0, __m512& r1, __m512& r2, __m512& r3) noexcept
        {
            const __m512 t0 = _mm512_unpacklo_ps (r0, r1), t1 = _mm512_unpackhi_ps (r0, r1);
            const __m512 t2 = _mm512_unpacklo_ps (r2, r3), t3 = _mm512_unpackhi_ps (r2, r3);
            r0 = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
            r1 = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
            r2 = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
            r3 = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        }

        // Swaps the middle two 128-bit quarters.
        static __m512 swapMiddleQuarters (const __m512& all) noexcept
        {
            return _mm512_shuffle_f32x4 (all, all, _MM_SHUFFLE (3, 1, 2, 0));
        }
#endif

        // The loops gather a step ahead of the one they filter.
        using EightRows = GatheredRows<width, Lanes>;

        template <bool summed>
        static void gatherEight (const Section* group, int i, EightRows& gathered) noexcept
        {
            auto& r = gathered.rows;
#if defined(__AVX512F__)
            if constexpr (width == 8)
            {
                // Row j: sections j and j + 4, eight samples each. After the transpose row k's
                // quarters hold sample k and k + 4 of sections 0-3, then k and k + 4 of 4-7.
                for (int j = 0; j < 4; ++j)
                    r[j] = halves (eightOf<summed> (group[j], i), eightOf<summed> (group[j + 4], i));
                transposeQuarters (r[0], r[1], r[2], r[3]);
                for (int k = 0; k < 4; ++k)
                    r[k] = swapMiddleQuarters (r[k]);
                return;
            }
#endif
#if defined(__AVX__)
            if constexpr (width == 4)
            {
                for (int j = 0; j < 4; ++j)
                    r[j] = eightOf<summed> (group[j], i);
                transposeHalves (r[0], r[1], r[2], r[3]);
                return;
            }
#endif
            if constexpr (EightRows::count == 8)
            {
                loadFour<summed> (group, i, r);
                loadFour<summed> (group, i + 4, r + 4);
            }
        }

        // The gathered samples in the lanes: x[k] holds sample i + k.
        static void widenEight (const EightRows& gathered, Lanes (&x)[8]) noexcept
        {
            const auto& r = gathered.rows;
#if defined(__AVX512F__)
            if constexpr (width == 8)
            {
                for (int k = 0; k < 4; ++k)
                {
                    x[k] = _mm512_cvtps_pd (_mm512_castps512_ps256 (r[k]));
                    x[k + 4] = _mm512_cvtps_pd (upperHalf (r[k]));
                }
                return;
            }
#endif
#if defined(__AVX__)
            if constexpr (width == 4)
            {
                for (int k = 0; k < 4; ++k)
                {
                    x[k] = _mm256_cvtps_pd (_mm256_castps256_ps128 (r[k]));
                    x[k + 4] = _mm256_cvtps_pd (_mm256_extractf128_ps (r[k], 1));
                }
                return;
            }
#endif
            if constexpr (EightRows::count == 8)
                for (int k = 0; k < 8; ++k)
                    x[k] = r[k];
        }

        // y[k] rounded to float into sample i + k of each section of a group.
        static void storeEight (const Section* group, int i, const Lanes (&y)[8]) noexcept
        {
#if defined(__AVX512F__)
            if constexpr (width == 8)
            {
                // Back through gatherEight's and widenEight's steps: samples k and k + 4 of all eight in a row, its
                // quarters in the transposed order, the transpose, sections j and j + 4 a row.
                __m512 r[4];
                for (int k = 0; k < 4; ++k)
                    r[k] = swapMiddleQuarters (halves (_mm512_cvtpd_ps (y[k]), _mm512_cvtpd_ps (y[k + 4])));
                transposeQuarters (r[0], r[1], r[2], r[3]);
                for (int j = 0; j < 4; ++j)
                {
                    _mm256_storeu_ps (group[j].dst + i, _mm512_castps512_ps256 (r[j]));
                    _mm256_storeu_ps (group[j + 4].dst + i, upperHalf (r[j]));
                }
                return;
            }
#endif
#if defined(__AVX__)
            if constexpr (width == 4)
            {
                __m256 r[4];
                for (int k = 0; k < 4; ++k)
                    r[k] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (y[k])), _mm256_cvtpd_ps (y[k + 4]), 1);
                transposeHalves (r[0], r[1], r[2], r[3]);
                for (int j = 0; j < 4; ++j)
                    _mm256_storeu_ps (group[j].dst + i, r[j]);
                return;
            }
#endif
            storeFour (group, i, y);
            storeFour (group, i + 4, y + 4);
        }

        struct Taps
        {
            Lanes b0, b1, b2, a1, a2;
        };

        // The taps of each section's chunk c, one section per lane (a call's sections share their
        // chunk).
        static Taps laneTaps (const Section* group, int chunk) noexcept
        {
            alignas (64) double values[5][width];
            const bool chunked = group[0].chunk > 0;
            for (int lane = 0; lane < width; ++lane)
            {
                const VectorKit::BiquadTaps& taps = chunked ? group[lane].chunkTaps[chunk] : group[lane].taps;
                values[0][lane] = taps.b0;
                values[1][lane] = taps.b1;
                values[2][lane] = taps.b2;
                values[3][lane] = taps.a1;
                values[4][lane] = taps.a2;
            }
            return { Lanes::load_aligned (values[0]), Lanes::load_aligned (values[1]), Lanes::load_aligned (values[2]),
                     Lanes::load_aligned (values[3]), Lanes::load_aligned (values[4]) };
        }

        static VectorKit::BiquadState& stateOf (const Section& section, int stage) noexcept
        {
            return section.state[stage * section.stateStride];
        }

        static Lanes delay (const Section* group, int stage, double VectorKit::BiquadState::*member) noexcept
        {
            alignas (64) double values[width];
            for (int lane = 0; lane < width; ++lane)
                values[lane] = stateOf (group[lane], stage).*member;
            return Lanes::load_aligned (values);
        }

        // One section's memory in the lanes of a group: the delay values between calls, the
        // last inputs and outputs within one.
        struct Memory
        {
            Lanes s1, s2, xOlder, xPrevious, yOlder, yPrevious;
        };

        // The delay values of a group's cascades, in the lanes while the group runs.
        template <int stages>
        struct Cascades
        {
            const Section* group;
            Memory memory[stages];

            explicit Cascades (const Section* sections) noexcept : group (sections)
            {
                for (int k = 0; k < stages; ++k)
                    memory[k] = { delay (group, k, &VectorKit::BiquadState::s1), delay (group, k, &VectorKit::BiquadState::s2),
                                  Lanes (0.0), Lanes (0.0), Lanes (0.0), Lanes (0.0) };
            }

            // The delay values back into each section's state.
            void keep() const noexcept
            {
                for (int k = 0; k < stages; ++k)
                {
                    alignas (64) double first[width], second[width];
                    memory[k].s1.store_aligned (first);
                    memory[k].s2.store_aligned (second);
                    for (int lane = 0; lane < width; ++lane)
                        stateOf (group[lane], k) = { first[lane], second[lane] };
                }
            }
        };

        // One cascade of `stages` sections per lane of a group. Each lane does what
        // VectorKit::biquad does for each section alone, operation for operation (but one, see
        // nextTwo), its pairs of samples included (the pair's second output written in terms of
        // the outputs before the first).
        // With `summed` the first stage filters src + addend; with `sparse` only every
        // keepEvery-th output of the steps is stored (the others where a step is cut short).
        template <int stages, bool summed, bool sparse>
        static void runGroup (const Section* group, int n) noexcept
        {
            Cascades<stages> cascades (group);
            // Each chunk ends as a call does; the next takes its delay values from the registers.
            const int chunk = chunkOf (group[0], n);
            for (int start = 0, c = 0; start < n; start += chunk, ++c)
            {
                Chunk<stages, summed, sparse> run (cascades, start, std::min (chunk, n - start), c);
                run.finish (run.eightSteps());
            }
            cascades.keep();
        }

        // Two groups alike in lockstep, a pair of samples of one after the same pair of the
        // other: each group's recursion waits on its own last outputs, so the other's work fills
        // the time between.
        template <int stages, bool summed, bool sparse>
        static void runTwoGroups (const Section* first, const Section* second, int n) noexcept
        {
            Cascades<stages> one (first), other (second);
            const int chunk = chunkOf (first[0], n);
            for (int start = 0, c = 0; start < n; start += chunk, ++c)
            {
                const int length = std::min (chunk, n - start);
                Chunk<stages, summed, sparse> a (one, start, length, c), b (other, start, length, c);
                int i = start;
                if (length >= 8)
                {
                    a.gather (i);
                    b.gather (i);
                    eightTogether (a, b, i, true);
                    for (i += 8; i + 8 <= a.end; i += 8)
                        eightTogether (a, b, i, false);
                }
                a.finish (i);
                b.finish (i);
            }
            one.keep();
            other.keep();
        }

        // One eight-sample step of each of two groups, pair by pair in turn.
        template <class Run>
        static void eightTogether (Run& a, Run& b, int at, bool first) noexcept
        {
            Lanes x[8], y[8];
            a.widenAndGather (at, x);
            b.widenAndGather (at, y);
#pragma GCC unroll 8
            for (int j = 0; j < 8; j += 2)
            {
                a.pair (x, j, first);
                b.pair (y, j, first);
            }
            a.storeStep (at, x);
            b.storeStep (at, y);
        }

        // One chunk of a group's cascades: samples start to end with the taps of its chunk c,
        // from and into the delay values its cascades hold.
        template <int stages, bool summed, bool sparse>
        struct Chunk
        {
            const Section* group;
            Memory (&memory)[stages];
            Lanes b0, b1, b2, a1, a2, onOlderA, onPreviousA, onOlderB, onPreviousB;
            int start, end, keepEvery, untilKept = 0;
            // With AVX-512's 32 registers the next step's samples are gathered before this step's
            // recursion, so that their loads and shuffles fill the ports the recursion leaves
            // idle (with 16 the gathered rows would go to the stack).
            static constexpr bool gathersAhead = width == 8;
            EightRows next;

            Chunk (Cascades<stages>& cascades, int from, int length, int c) noexcept
                : group (cascades.group), memory (cascades.memory), start (from), end (from + length), keepEvery (group[0].keepEvery)
            {
                const Taps taps = laneTaps (group, c);
                b0 = taps.b0;
                b1 = taps.b1;
                b2 = taps.b2;
                a1 = taps.a1;
                a2 = taps.a2;
                onOlderA = -a2;
                onPreviousA = -a1;
                onOlderB = a1 * a2;
                onPreviousB = a1 * a1 - a2;
            }

            // The first two outputs still draw on the delay values the previous chunk left.
            void firstTwo (Memory& m, const Lanes& x0, const Lanes& x1, Lanes& y0, Lanes& y1) const noexcept
            {
                y0 = b0 * x0 + m.s1;
                y1 = b0 * x1 + b1 * x0 - a1 * y0 + m.s2;
                m.xOlder = x0;
                m.xPrevious = x1;
                m.yOlder = y0;
                m.yPrevious = y1;
            }

            // biquad's pair adds 0 * ffA to the first output, which leaves every finite ffA as it
            // is: the lanes leave it out, and differ only where ffA is infinite (inf, not NaN).
            void nextTwo (Memory& m, const Lanes& xa, const Lanes& xb, Lanes& ya, Lanes& yb) const noexcept
            {
                const Lanes ffA = b0 * xa + b1 * m.xPrevious + b2 * m.xOlder;
                const Lanes ffB = b0 * xb + b1 * xa + b2 * m.xPrevious;
                ya = (ffA + onOlderA * m.yOlder) + onPreviousA * m.yPrevious;
                yb = ((ffB + onPreviousA * ffA) + onOlderB * m.yOlder) + onPreviousB * m.yPrevious;
                m.xOlder = xa;
                m.xPrevious = xb;
                m.yOlder = ya;
                m.yPrevious = yb;
            }

            // Samples j and j + 1 of a step through every stage in turn (each on the outputs of
            // the one before).
            template <int samples>
            void pair (Lanes (&x)[samples], int j, bool first) noexcept
            {
#pragma GCC unroll 4
                for (int k = 0; k < stages; ++k)
                {
                    Lanes y0, y1;
                    if (first && j == 0)
                        firstTwo (memory[k], x[j], x[j + 1], y0, y1);
                    else
                        nextTwo (memory[k], x[j], x[j + 1], y0, y1);
                    x[j] = k + 1 < stages ? throughFloat (y0) : y0;
                    x[j + 1] = k + 1 < stages ? throughFloat (y1) : y1;
                }
            }

            // Unrolled, so that the samples and each stage's memory stay in registers.
            template <int samples>
            void pairs (Lanes (&x)[samples], bool first) noexcept
            {
#pragma GCC unroll 8
                for (int j = 0; j < samples; j += 2)
                    pair (x, j, first);
            }

            void gather (int at) noexcept { gatherEight<summed> (group, at, next); }

            // The gathered step in the lanes, and the one after it gathered.
            void widenAndGather (int at, Lanes (&x)[8]) noexcept
            {
                if constexpr (gathersAhead)
                {
                    widenEight (next, x);
                    if (at + 16 <= end)
                        gather (at + 8);
                }
                else
                {
                    EightRows rows;
                    gatherEight<summed> (group, at, rows);
                    widenEight (rows, x);
                }
            }

            // Where outputs may be left out, keepEvery is a multiple of the step: a kept one is
            // always a step's first.
            void storeStep (int at, const Lanes (&x)[8]) noexcept
            {
                if constexpr (sparse)
                {
                    if (untilKept == 0)
                    {
                        store (group, at, x[0]);
                        untilKept = keepEvery;
                    }
                    untilKept -= 8;
                }
                else
                    storeEight (group, at, x);
            }

            void eightSamples (int at, bool first) noexcept
            {
                Lanes x[8];
                widenAndGather (at, x);
                pairs (x, first);
                storeStep (at, x);
            }

            void fourSamples (int at, bool first) noexcept
            {
                Lanes x[4];
                loadFour<summed> (group, at, x);
                pairs (x, first);
                storeFour (group, at, x);
            }

            // The eight-sample steps from the chunk's start, the first taken apart so that the
            // loop never asks; where they stop.
            int eightSteps() noexcept
            {
                int i = start;
                if constexpr (stepLength == 8)
                    if (end - start >= 8)
                    {
                        if constexpr (gathersAhead)
                            gather (i);
                        eightSamples (i, true);
                        for (i += 8; i + 8 <= end; i += 8)
                            eightSamples (i, false);
                    }
                return i;
            }

            // The chunk from i on: four-sample steps, what is left one stage after the other (each
            // reading what the one before stored), then the delay values of the transposed form.
            void finish (int i) noexcept
            {
                const int length = end - start;
                if (length >= 4)
                {
                    if (i + 4 <= end)
                    {
                        fourSamples (i, i == start);
                        for (i += 4; i + 4 <= end; i += 4)
                            fourSamples (i, false);
                    }
                }
                else
                    i = start + 2;

                for (int k = 0; k < stages; ++k)
                {
                    Memory& m = memory[k];
                    const bool fromOutput = k > 0;
                    if (length == 1)
                    {
                        const Lanes x0 = load<summed> (group, start, fromOutput);
                        const Lanes y0 = b0 * x0 + m.s1;
                        store (group, start, y0);
                        m.s1 = b1 * x0 - a1 * y0 + m.s2;
                        m.s2 = b2 * x0 - a2 * y0;
                        continue;
                    }
                    if (length < 4)
                    {
                        Lanes y0, y1;
                        firstTwo (m, load<summed> (group, start, fromOutput), load<summed> (group, start + 1, fromOutput), y0, y1);
                        store (group, start, y0);
                        store (group, start + 1, y1);
                    }
                    int j = i;
                    if (j + 2 <= end)
                    {
                        Lanes ya, yb;
                        nextTwo (m, load<summed> (group, j, fromOutput), load<summed> (group, j + 1, fromOutput), ya, yb);
                        store (group, j, ya);
                        store (group, j + 1, yb);
                        j += 2;
                    }
                    if (j < end)
                    {
                        const Lanes x = load<summed> (group, j, fromOutput);
                        const Lanes y = (b0 * x + b1 * m.xPrevious + b2 * m.xOlder - a2 * m.yOlder) - a1 * m.yPrevious;
                        m.xOlder = m.xPrevious;
                        m.xPrevious = x;
                        m.yOlder = m.yPrevious;
                        m.yPrevious = y;
                        store (group, j, y);
                    }
                    m.s1 = b1 * m.xPrevious - a1 * m.yPrevious + (b2 * m.xOlder - a2 * m.yOlder);
                    m.s2 = b2 * m.xPrevious - a2 * m.yPrevious;
                }

                // As biquad: a decayed tail ends instead of creeping towards the subnormal range.
                const Lanes silence (1.0e-30), cleared (0.0);
                for (int k = 0; k < stages; ++k)
                {
                    memory[k].s1 = xsimd::select (xsimd::abs (memory[k].s1) < silence, cleared, memory[k].s1);
                    memory[k].s2 = xsimd::select (xsimd::abs (memory[k].s2) < silence, cleared, memory[k].s2);
                }
            }
        };
    };
}
