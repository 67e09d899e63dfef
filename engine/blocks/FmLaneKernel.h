#pragma once

// The lane kernel's body, included only by the units that compile it for one instruction set
// each (FmLanes*.cpp). Everything lives in an anonymous namespace and each entry point inlines
// it whole, so no code compiled for a wide set is ever shared with a unit built for a narrower one.

#include "engine/blocks/FmLanes.h"
#include "engine/blocks/Gain.h"
#include "engine/vector/ArchKernels.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace
{
    // Two batches of doubles rounded to one batch of floats of the same lanes, each value as a
    // float cast rounds it; where no form for the set is written here the kernel goes through memory.
#if defined(__AVX512F__)
    inline __m512 narrowPair (__m512d low, __m512d high) noexcept
    {
        const __m512d lowHalf = _mm512_castps_pd (_mm512_castps256_ps512 (_mm512_cvtpd_ps (low)));
        return _mm512_castpd_ps (_mm512_insertf64x4 (lowHalf, _mm256_castps_pd (_mm512_cvtpd_ps (high)), 1));
    }
#endif
#if defined(__AVX__)
    inline __m256 narrowPair (__m256d low, __m256d high) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (low)), _mm256_cvtpd_ps (high), 1);
    }
#endif
#if defined(__SSE2__)
    inline __m128 narrowPair (__m128d low, __m128d high) noexcept
    {
        return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
    }
#endif

    // A batch of floats as two batches of doubles, the lower lanes in `low`; exact.
#if defined(__AVX512F__)
    inline void widenPair (__m512 values, __m512d& low, __m512d& high) noexcept
    {
        low = _mm512_cvtps_pd (_mm512_castps512_ps256 (values));
        high = _mm512_cvtps_pd (_mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (values), 1)));
    }
#endif
#if defined(__AVX__)
    inline void widenPair (__m256 values, __m256d& low, __m256d& high) noexcept
    {
        low = _mm256_cvtps_pd (_mm256_castps256_ps128 (values));
        high = _mm256_cvtps_pd (_mm256_extractf128_ps (values, 1));
    }
#endif
#if defined(__SSE2__)
    inline void widenPair (__m128 values, __m128d& low, __m128d& high) noexcept
    {
        low = _mm_cvtps_pd (values);
        high = _mm_cvtps_pd (_mm_movehl_ps (values, values));
    }
#endif

    // A register of doubles rounded to floats as a float cast rounds each, and floats widened to
    // doubles (exact): a group whose phases fit one register of doubles.
#if defined(__AVX512F__)
    // The zero-masked forms with every lane kept are the plain instructions (see widenPair).
    inline __m256 narrowOne (__m512d values) noexcept
    {
        return _mm512_maskz_cvtpd_ps (0xff, values);
    }
    inline __m512d widenOne (__m256 values) noexcept
    {
        return _mm512_maskz_cvtps_pd (0xff, values);
    }
#endif
#if defined(__AVX__)
    inline __m128 narrowOne (__m256d values) noexcept
    {
        return _mm256_cvtpd_ps (values);
    }
    inline __m256d widenOne (__m128 values) noexcept
    {
        return _mm256_cvtps_pd (values);
    }
#endif

    // A square of floats transposed in registers: row i of the result is column i of `rows`.
#if defined(__AVX512F__)
    inline void transposeSquare (__m512 (&rows)[16]) noexcept
    {
        const auto pairs = [] (__m512 a, __m512 b, bool high) {
            const __m512d x = _mm512_castps_pd (a), y = _mm512_castps_pd (b);
            return _mm512_castpd_ps (high ? _mm512_unpackhi_pd (x, y) : _mm512_unpacklo_pd (x, y));
        };
        __m512 t[16];
        for (int i = 0; i < 16; i += 2)
        {
            t[i] = _mm512_unpacklo_ps (rows[i], rows[i + 1]);
            t[i + 1] = _mm512_unpackhi_ps (rows[i], rows[i + 1]);
        }
        for (int i = 0; i < 16; i += 4)
        {
            rows[i] = pairs (t[i], t[i + 2], false);
            rows[i + 1] = pairs (t[i], t[i + 2], true);
            rows[i + 2] = pairs (t[i + 1], t[i + 3], false);
            rows[i + 3] = pairs (t[i + 1], t[i + 3], true);
        }
        for (int i = 0; i < 4; ++i)
        {
            t[i] = _mm512_shuffle_f32x4 (rows[i], rows[i + 4], 0x88);
            t[i + 4] = _mm512_shuffle_f32x4 (rows[i], rows[i + 4], 0xdd);
            t[i + 8] = _mm512_shuffle_f32x4 (rows[i + 8], rows[i + 12], 0x88);
            t[i + 12] = _mm512_shuffle_f32x4 (rows[i + 8], rows[i + 12], 0xdd);
        }
        for (int i = 0; i < 8; ++i)
        {
            rows[i] = _mm512_shuffle_f32x4 (t[i], t[i + 8], 0x88);
            rows[i + 8] = _mm512_shuffle_f32x4 (t[i], t[i + 8], 0xdd);
        }
    }
#endif
#if defined(__AVX__)
    inline void transposeSquare (__m256 (&rows)[8]) noexcept
    {
        __m256 t[8];
        for (int i = 0; i < 8; i += 2)
        {
            t[i] = _mm256_unpacklo_ps (rows[i], rows[i + 1]);
            t[i + 1] = _mm256_unpackhi_ps (rows[i], rows[i + 1]);
        }
        __m256 u[8];
        for (int i = 0; i < 8; i += 4)
        {
            u[i] = _mm256_shuffle_ps (t[i], t[i + 2], 0x44);
            u[i + 1] = _mm256_shuffle_ps (t[i], t[i + 2], 0xee);
            u[i + 2] = _mm256_shuffle_ps (t[i + 1], t[i + 3], 0x44);
            u[i + 3] = _mm256_shuffle_ps (t[i + 1], t[i + 3], 0xee);
        }
        for (int i = 0; i < 4; ++i)
        {
            rows[i] = _mm256_permute2f128_ps (u[i], u[i + 4], 0x20);
            rows[i + 4] = _mm256_permute2f128_ps (u[i], u[i + 4], 0x31);
        }
    }
#endif
#if defined(__SSE2__)
    inline void transposeSquare (__m128 (&rows)[4]) noexcept
    {
        _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
    }
#endif

    // Note numbers to Hz a batch at a time; a tail shorter than a batch goes through a whole one.
    // Notes that all lie in one octave of the conversion (a held note with vibrato, a glide within
    // it) take the octave's whole-number work once for the block, with the same bits.
    template <class Arch>
    struct NoteFrequencyLanes
    {
        using Floats = xsimd::batch<float, Arch>;
        using Ints = xsimd::batch<std::int32_t, Arch>;
        static constexpr std::size_t width = Floats::size;

        static void convert (float* hz, const float* notes, std::size_t count) noexcept
        {
            if (const auto octave = sharedOctave (notes, count))
                batches (hz, notes, count, [shared = Ints (*octave)] (const Floats& note) {
                    return VectorKernels::frequencyInOctave (note, shared);
                });
            else
                batches (hz, notes, count, [] (const Floats& note) { return VectorKernels::frequencyOfNote (note); });
        }

        // The octave of every note when they share one and lie within the conversion's limits
        // (NaNs aside, which convert to NaN either way). Each lane keeps the lowest and highest
        // note it sees; the octave never decreases as the note rises, so every note shares the
        // first lane's octave when every lane's lowest and highest do.
        static std::optional<std::int32_t> sharedOctave (const float* notes, std::size_t count) noexcept
        {
            // x86's min and max give their second operand for a NaN: NaNs pass the scan by, and a
            // lane that sees nothing else stays outside the limits.
            Floats low (std::numeric_limits<float>::infinity()), high (-std::numeric_limits<float>::infinity());
            const auto take = [&] (const Floats& note) {
                low = xsimd::min (note, low);
                high = xsimd::max (note, high);
            };
            std::size_t i = 0;
            for (; i + width <= count; i += width)
                take (Floats::load_unaligned (notes + i));
            if (i < count)
            {
                alignas (64) float tail[width];
                std::fill (tail, tail + width, notes[i]);
                std::copy (notes + i, notes + count, tail);
                take (Floats::load_aligned (tail));
            }
            if (! xsimd::all (low >= Floats (-1500.0f) && high <= Floats (1499.0f)))
                return std::nullopt;
            const Ints lowOctaves = VectorKernels::octaveOfNote (low);
            alignas (64) std::int32_t octaves[width];
            lowOctaves.store_aligned (octaves);
            const Ints first (octaves[0]);
            if (! xsimd::all (lowOctaves == first && VectorKernels::octaveOfNote (high) == first))
                return std::nullopt;
            return octaves[0];
        }

        template <typename Kernel>
        static void batches (float* hz, const float* notes, std::size_t count, Kernel kernel) noexcept
        {
            std::size_t i = 0;
            for (; i + width <= count; i += width)
                kernel (Floats::load_unaligned (notes + i)).store_unaligned (hz + i);
            if (i < count)
            {
                alignas (64) float tail[width] = {};
                std::copy (notes + i, notes + count, tail);
                kernel (Floats::load_aligned (tail)).store_aligned (tail);
                std::copy (tail, tail + (count - i), hz + i);
            }
        }
    };

    // The feedback amount of a lane whose voice has none, for a whole block.
    alignas (64) constexpr float noFeedback[EngineLimits::maxBlockSize] {};

    // The phases are doubles of `DoubleArch`: a wider set may hold a group's phases in fewer registers.
    template <class Arch, class DoubleArch = Arch>
    struct FmLaneRenderer
    {
        using Floats = xsimd::batch<float, Arch>;
        using Doubles = xsimd::batch<double, DoubleArch>;
        static constexpr std::size_t width = Floats::size;
        static constexpr std::size_t doublesWidth = Doubles::size;
        static constexpr std::size_t operators = EngineLimits::operatorCount;
        // Samples gathered per pass; a multiple of every batch width.
        static constexpr std::size_t chunk = 16;
        static constexpr float decibelFactor = (float) Gain::decibelFactor;

        // One input of one operator across a group: a row of lanes per sample. A lane whose value
        // holds for the block (the common case: a held note, a sustained envelope) is written
        // into every row once; the others are gathered chunk by chunk (a moving envelope: every
        // lane), and nothing is gathered while no lane `moves`.
        template <typename T>
        struct Input
        {
            alignas (64) T perSample[chunk][width];
            alignas (64) T held[width];
            bool holds[width];
            bool moves;

            const T* row (std::size_t i) const noexcept { return perSample[i]; }

            void fillHeld() noexcept
            {
                for (auto& lanes : perSample)
                    std::copy_n (held, width, lanes);
            }
        };

        struct Workspace
        {
            Input<double> increment[operators]; // cycles per sample
            Input<float> envelope[operators];
            Input<float> level[operators];
            Input<float> feedback;
            // Each lane's envelope and frequency buffers; lanes without a voice read the first
            // voice's, and what they compute is never read.
            const float* envelopeSource[operators][width];
            const float* frequencySource[operators][width];
            // Each lane's feedback amounts; lanes without feedback read zeros.
            const float* feedbackSource[width];
            alignas (64) float ratio[operators][width];
            alignas (64) double secondsPerSample[operators][width];
            // A moving frequency's rows as floats, before the ratio; operators whose sources are
            // the same in every lane (a voice's note) read the rows of the first of them, their leader.
            alignas (64) float frequencyRows[operators][chunk][width];
            std::size_t frequencyLeader[operators];
            // The envelope rests at 0 in every lane: the operator gives zeros (its phase moves on).
            bool silent[operators];
            // Every operator that modulates operator k rests (and k is not the feedback operator): k
            // hears its phase alone. Only for a group that shares one algorithm.
            bool modulatorsRest[operators];
            // The algorithm every lane of the group plays (an index into fmAlgorithms), or
            // `mixedAlgorithms` when lanes differ and the masks below route each lane.
            std::size_t algorithm;
            alignas (64) float output[chunk][width];
            alignas (64) float laneOutput[width][chunk];
            alignas (64) float levelScratch[chunk];
            alignas (64) double phaseState[operators][width];
            // All bits set where the routing holds, else 0.
            alignas (64) float modulates[operators][operators][width]; // [source][target]
            alignas (64) float carries[operators][width];
            alignas (64) float feedsBack[operators][width];
            alignas (64) float memory[width];
        };

        static constexpr std::size_t mixedAlgorithms = fmAlgorithmCount;
        // Double batches per lane group: a group's phases are this many batches of doubles.
        static constexpr std::size_t halves = width / doublesWidth;
        static_assert (halves * doublesWidth == width);

        using Register = typename Floats::register_type;
        // Whether this set has a register transpose of a square of lanes.
        static constexpr bool transposesSquares = requires (Register (&square)[width]) { transposeSquare (square); };
        // Whether this set has a register form of widenPair.
        static constexpr bool widens = requires (Register values, typename Doubles::register_type half)
        {
            widenPair (values, half, half);
        };
        static_assert (chunk % width == 0);

        static float allBits() noexcept { return __builtin_bit_cast(float, 0xffffffffu); }

        static_assert (std::is_trivially_default_constructible_v<Workspace> && std::is_trivially_destructible_v<Workspace>);

        // `storage` is the kernel's own FmLaneKernel::workspaceBytes, so nothing large goes on the stack.
        static void render (void* storage, const FmVoiceLane* voices, std::size_t voiceCount, std::size_t count) noexcept
        {
            static_assert (sizeof (Workspace) <= FmLaneKernel::workspaceBytes);
            static_assert (alignof (Workspace) <= FmLaneKernel::workspaceAlignment);
            auto& w = *new (storage) Workspace;
            for (std::size_t first = 0; first < voiceCount; first += width)
            {
                const std::size_t lanes = voiceCount - first < width ? voiceCount - first : width;
                renderGroup (w, voices + first, lanes, count);
            }
        }

        static void renderGroup (Workspace& w, const FmVoiceLane* voices, std::size_t lanes, std::size_t count) noexcept
        {
            setUp (w, voices, lanes, count);
            for (std::size_t start = 0; start < count; start += chunk)
            {
                const std::size_t n = count - start < chunk ? count - start : chunk;
                gather (w, voices, start, n);
                shape (w, n);
                scatter (w, voices, lanes, start, n);
            }
            for (std::size_t l = 0; l < lanes; ++l)
            {
                for (std::size_t k = 0; k < operators; ++k)
                    *voices[l].operators[k].phase = w.phaseState[k][l];
                if (voices[l].feedback != nullptr)
                    *voices[l].feedbackMemory = w.memory[l];
            }
        }

        // Each voice's samples of the chunk into its output: a whole chunk square by square in
        // registers, straight into the voices' buffers; else a transpose within the workspace,
        // then one copy per voice.
        static void scatter (Workspace& w, const FmVoiceLane* voices, std::size_t lanes, std::size_t start, std::size_t n) noexcept
        {
            if constexpr (transposesSquares)
                if (n == chunk)
                {
                    for (std::size_t first = 0; first < chunk; first += width)
                    {
                        Register square[width];
                        for (std::size_t i = 0; i < width; ++i)
                            square[i] = load (w.output[first + i]);
                        transposeSquare (square);
                        for (std::size_t l = 0; l < lanes; ++l)
                            Floats (square[l]).store_unaligned (voices[l].output + start + first);
                    }
                    return;
                }
            for (std::size_t i = 0; i < chunk; ++i)
                for (std::size_t l = 0; l < width; ++l)
                    w.laneOutput[l][i] = w.output[i][l];
            for (std::size_t l = 0; l < lanes; ++l)
                std::copy_n (w.laneOutput[l], n, voices[l].output + start);
        }

        template <typename T>
        static void hold (Input<T>& input, std::size_t l, bool holds, T value) noexcept
        {
            input.holds[l] = holds;
            input.held[l] = value;
            input.moves = input.moves || ! holds;
        }

        // True when all `count` (at least 1) values equal the first (false for a NaN), as
        // VectorKernels::allEqualOn says, but giving up at the first batch that differs: an input
        // that moves here mostly does so from its first samples on.
        static bool holdsThroughout (const float* values, std::size_t count) noexcept
        {
            const float first = values[0];
            const Floats reference (first);
            std::size_t i = 0;
            for (; i + width <= count; i += width)
                if (! xsimd::all (Floats::load_unaligned (values + i) == reference)) // false for a NaN on every set
                    return false;
            for (; i < count; ++i)
                if (values[i] != first)
                    return false;
            return first == first;
        }

        // Routing masks, state and which inputs move; lanes without a voice hold zeros.
        static void setUp (Workspace& w, const FmVoiceLane* voices, std::size_t lanes, std::size_t count) noexcept
        {
            for (std::size_t k = 0; k < operators; ++k)
            {
                w.increment[k].moves = false;
                w.envelope[k].moves = false;
                w.level[k].moves = false;
            }
            w.feedback.moves = false;

            for (std::size_t l = 0; l < width; ++l)
            {
                for (std::size_t k = 0; k < operators; ++k)
                {
                    for (std::size_t j = 0; j < operators; ++j)
                        w.modulates[j][k][l] = 0.0f;
                    w.carries[k][l] = 0.0f;
                    w.feedsBack[k][l] = 0.0f;
                    w.phaseState[k][l] = 0.0;
                    hold (w.increment[k], l, true, 0.0);
                    hold (w.envelope[k], l, true, 0.0f);
                    hold (w.level[k], l, true, 0.0f);
                }
                hold (w.feedback, l, true, 0.0f);
                w.feedbackSource[l] = noFeedback;
                w.memory[l] = 0.0f;
            }

            w.algorithm = sharedAlgorithm (voices, lanes);
            for (std::size_t l = 0; l < lanes; ++l)
            {
                const FmVoiceLane& voice = voices[l];
                const FmAlgorithm& algorithm = *voice.algorithm;
                // The feedback operator ignores its modulator list, with or without feedback.
                for (std::size_t target = 0; target < algorithm.modulators.size(); ++target)
                    if (target != algorithm.feedbackOperator)
                        for (auto source : algorithm.modulators[target])
                            w.modulates[source][target][l] = allBits();
                for (auto carrier : algorithm.carriers)
                    w.carries[carrier][l] = allBits();
                if (voice.feedback != nullptr)
                {
                    w.feedsBack[algorithm.feedbackOperator][l] = allBits();
                    w.memory[l] = *voice.feedbackMemory;
                    hold (w.feedback, l, voice.feedbackHolds || holdsThroughout (voice.feedback, count), voice.feedback[0]);
                    w.feedbackSource[l] = voice.feedback;
                }
                for (std::size_t k = 0; k < operators; ++k)
                {
                    const FmOperatorLane& op = voice.operators[k];
                    w.phaseState[k][l] = *op.phase;
                    hold (w.increment[k], l, op.frequencyHolds || holdsThroughout (op.frequency, count),
                          (double) (op.frequency[0] * op.ratio) * op.secondsPerSample);
                    hold (w.envelope[k], l, op.envelopeHolds || holdsThroughout (op.envelope, count), op.envelope[0]);
                    hold (w.level[k], l, op.volume == nullptr, op.gain);
                }
            }

            for (std::size_t k = 0; k < operators; ++k)
                for (std::size_t l = 0; l < width; ++l)
                {
                    const FmOperatorLane& op = voices[l < lanes ? l : 0].operators[k];
                    w.envelopeSource[k][l] = op.envelope;
                    w.frequencySource[k][l] = op.frequency;
                    w.ratio[k][l] = op.ratio;
                    w.secondsPerSample[k][l] = op.secondsPerSample;
                }

            // The first moving operator with the same sources is a leader itself: it has none before it.
            for (std::size_t k = 0; k < operators; ++k)
            {
                w.frequencyLeader[k] = k;
                for (std::size_t j = 0; j < k && w.frequencyLeader[k] == k; ++j)
                    if (w.increment[j].moves && w.increment[k].moves
                        && std::equal (w.frequencySource[j], w.frequencySource[j] + width, w.frequencySource[k]))
                        w.frequencyLeader[k] = j;
            }

            for (std::size_t k = 0; k < operators; ++k)
            {
                // A moving frequency or envelope is transposed for every lane, so only a held one fills.
                if (! w.increment[k].moves)
                    w.increment[k].fillHeld();
                if (! w.envelope[k].moves)
                    w.envelope[k].fillHeld();
                w.level[k].fillHeld();
            }
            if (! w.feedback.moves)
                w.feedback.fillHeld();

            for (std::size_t k = 0; k < operators; ++k)
            {
                w.silent[k] = ! w.envelope[k].moves;
                for (std::size_t l = 0; l < width; ++l)
                    w.silent[k] = w.silent[k] && w.envelope[k].held[l] == 0.0f;
            }
            for (std::size_t k = 0; k < operators; ++k)
            {
                w.modulatorsRest[k] = false;
                if (w.algorithm == mixedAlgorithms)
                    continue;
                const FmAlgorithm& routing = fmAlgorithms[w.algorithm];
                if (k != routing.feedbackOperator && k < routing.modulators.size() && ! routing.modulators[k].empty())
                    w.modulatorsRest[k] = std::all_of (routing.modulators[k].begin(), routing.modulators[k].end(),
                                                       [&] (std::size_t source) { return w.silent[source]; });
            }
        }

        // The index in fmAlgorithms of the algorithm every lane plays, else mixedAlgorithms.
        static std::size_t sharedAlgorithm (const FmVoiceLane* voices, std::size_t lanes) noexcept
        {
            const FmAlgorithm* first = voices[0].algorithm;
            for (std::size_t l = 1; l < lanes; ++l)
                if (voices[l].algorithm != first)
                    return mixedAlgorithms;
            for (std::size_t a = 0; a < fmAlgorithmCount; ++a)
                if (first == &fmAlgorithms[a])
                    return a;
            return mixedAlgorithms;
        }

        // e^(dB * ln 10 / 20) as the per-voice block path converts a moving level (the per-voice
        // feedback operator converts in double, so lanes differ from it by rounding).
        static Floats gainOf (const Floats& decibels) noexcept
        {
            const Floats x = decibels * Floats (decibelFactor);
            const auto large = x > Floats (88.0f);
            const Floats y = xsimd::exp (xsimd::select (large, x * Floats (0.5f), x));
            return xsimd::select (large, y * y, y);
        }

        // The moving inputs of each voice into their rows, sample-major.
        template <typename T, typename Source>
        static void gatherInput (Input<T>& input, Source source) noexcept
        {
            if (! input.moves)
                return;
            for (std::size_t l = 0; l < width; ++l)
                if (! input.holds[l])
                    source (l);
        }

        // Lane l of the first n rows; a whole chunk, the usual case, with a count the compiler knows.
        template <typename T, typename Value>
        static void writeLane (T (&rows)[chunk][width], std::size_t l, std::size_t n, Value value) noexcept
        {
            if (n == chunk)
                for (std::size_t i = 0; i < chunk; ++i)
                    rows[i][l] = value (i);
            else
                for (std::size_t i = 0; i < n; ++i)
                    rows[i][l] = value (i);
        }

        // rows[i][l] = sources[l][start + i] for every lane: a whole chunk square by square in
        // registers, else in one pass the compiler can vectorise. A lane that holds reads its own
        // buffer, which holds its value. The rows are the workspace's, never a voice's buffer, so
        // no overlap checks are needed.
        static void transposeInto (float (*__restrict rows)[width], const float* const (&sources)[width], std::size_t start,
                                   std::size_t n) noexcept
        {
            if constexpr (transposesSquares)
                if (n == chunk)
                {
                    transposeChunk (sources, start, [&] (std::size_t i, const Floats& row) { row.store_aligned (rows[i]); });
                    return;
                }
            if (n == chunk)
                for (std::size_t i = 0; i < chunk; ++i)
                    for (std::size_t l = 0; l < width; ++l)
                        rows[i][l] = sources[l][start + i];
            else
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t l = 0; l < width; ++l)
                        rows[i][l] = sources[l][start + i];
        }

        // Each row i of a whole chunk's transpose to `row (i, lanes)`, square by square in registers.
        template <typename Row>
        static void transposeChunk (const float* const (&sources)[width], std::size_t start, Row row) noexcept
        {
            for (std::size_t first = 0; first < chunk; first += width)
            {
                Register square[width];
                for (std::size_t l = 0; l < width; ++l)
                    square[l] = Floats::load_unaligned (sources[l] + start + first);
                transposeSquare (square);
                for (std::size_t i = 0; i < width; ++i)
                    row (first + i, Floats (square[i]));
            }
        }

        // Increments in cycles per sample, (double) (Hz * ratio) * seconds per sample for every lane.
        static void gatherIncrements (Workspace& w, std::size_t k, std::size_t start, std::size_t n) noexcept
        {
            const std::size_t leader = w.frequencyLeader[k];
            if (leader == k)
                transposeInto (w.frequencyRows[k], w.frequencySource[k], start, n);
            const auto& rows = w.frequencyRows[leader];
            Input<double>& increment = w.increment[k];
            if constexpr (halves == 1 && requires { widenOne (Register {}); })
            {
                const Floats ratio = load (w.ratio[k]);
                const Doubles seconds = Doubles::load_aligned (w.secondsPerSample[k]);
                for (std::size_t i = 0; i < chunk; ++i)
                    (Doubles (widenOne (load (rows[i]) * ratio)) * seconds).store_aligned (increment.perSample[i]);
            }
            else if constexpr (widens)
            {
                static_assert (halves == 2);
                const Floats ratio = load (w.ratio[k]);
                const Doubles lowSeconds = Doubles::load_aligned (w.secondsPerSample[k]);
                const Doubles highSeconds = Doubles::load_aligned (w.secondsPerSample[k] + doublesWidth);
                for (std::size_t i = 0; i < chunk; ++i)
                {
                    typename Doubles::register_type low, high;
                    widenPair (load (rows[i]) * ratio, low, high);
                    (Doubles (low) * lowSeconds).store_aligned (increment.perSample[i]);
                    (Doubles (high) * highSeconds).store_aligned (increment.perSample[i] + doublesWidth);
                }
            }
            else
                for (std::size_t i = 0; i < chunk; ++i)
                    for (std::size_t l = 0; l < width; ++l)
                        increment.perSample[i][l] = (double) (rows[i][l] * w.ratio[k][l]) * w.secondsPerSample[k][l];
        }

        static void gather (Workspace& w, const FmVoiceLane* voices, std::size_t start, std::size_t n) noexcept
        {
            for (std::size_t k = 0; k < operators; ++k)
            {
                if (w.increment[k].moves)
                    gatherIncrements (w, k, start, n);
                if (w.envelope[k].moves)
                    transposeInto (w.envelope[k].perSample, w.envelopeSource[k], start, n);
                // A moving level converts along the voice's own samples, a batch at a time.
                gatherInput (w.level[k], [&] (std::size_t l) {
                    const float* volume = voices[l].operators[k].volume + start;
                    for (std::size_t i = 0; i < chunk; ++i)
                        w.levelScratch[i] = i < n ? volume[i] : 0.0f;
                    for (std::size_t i = 0; i < chunk; i += width)
                        gainOf (Floats::load_aligned (w.levelScratch + i)).store_aligned (w.levelScratch + i);
                    writeLane (w.level[k].perSample, l, n, [&] (std::size_t i) { return w.levelScratch[i]; });
                });
            }
            if (w.feedback.moves)
                transposeInto (w.feedback.perSample, w.feedbackSource, start, n);
        }

        // The doubles of a group's lanes rounded to floats, as a float cast rounds each.
        static Floats narrow (const Doubles (&values)[halves]) noexcept
        {
            if constexpr (halves == 1 && requires { narrowOne (values[0]); })
                return narrowOne (values[0]);
            else if constexpr (halves == 2 && requires { narrowPair (values[0], values[1]); })
                return narrowPair (values[0], values[1]);
            else
            {
                alignas (64) double wide[width];
                alignas (64) float narrowed[width];
                for (std::size_t h = 0; h < halves; ++h)
                    values[h].store_aligned (wide + h * doublesWidth);
                for (std::size_t l = 0; l < width; ++l)
                    narrowed[l] = (float) wide[l];
                return Floats::load_aligned (narrowed);
            }
        }

        static Floats load (const float* values) noexcept { return Floats::load_aligned (values); }

        enum class Phase
        {
            unused,  // the operator rests: its phase only moves on
            asIs,    // the phase alone enters the cosine, which takes whole cycles off itself
            wrapped, // the phase enters a sum, wrapped as the phasor wraps it
        };

        // The phase of one operator for sample i, then its phasors advanced by increment i. The
        // phases stay double precision and x - trunc (x) gives what the phasor's wrap gives
        // without a branch (within (-1, 1) trunc is a zero; only a zero phase's sign may differ,
        // which no later sum or cosine sees). The float phase wraps again where a sum reads it: a
        // phase just below a whole cycle may round to it, and 1 + m rounds unlike 0 + m.
        template <Phase use>
        static Floats stepPhase (Doubles (&state)[halves], const Input<double>& increment, std::size_t i) noexcept
        {
            Floats phase (0.0f);
            if constexpr (use != Phase::unused)
                phase = narrow (state);
            if constexpr (use == Phase::wrapped)
                phase = phase - xsimd::trunc (phase);
            for (std::size_t h = 0; h < halves; ++h)
            {
                const Doubles next = state[h] + Doubles::load_aligned (increment.row (i) + h * doublesWidth);
                state[h] = next - xsimd::trunc (next);
            }
            return phase;
        }

        // Whether operator k hears nothing but its phase in every lane.
        template <std::size_t algorithm, std::size_t k>
        static constexpr bool hearsOnlyItsPhase() noexcept
        {
            if constexpr (algorithm == mixedAlgorithms)
                return false;
            else
            {
                constexpr const FmAlgorithm& routing = fmAlgorithms[algorithm];
                return k != routing.feedbackOperator && (k >= routing.modulators.size() || routing.modulators[k].empty());
            }
        }

        // What operator k of each lane hears besides its phase: the feedback operator its own last
        // output (`memory`), the others the sum of their modulators (higher operators, done
        // first). With one algorithm for the group the routing is the algorithm's own terms;
        // otherwise every lane's masks pick them. A sum starts from its first term: where the
        // voice's own path adds a 0 first, the result differs at most in the sign of a zero,
        // which the cosine does not see.
        template <std::size_t algorithm, std::size_t k>
        static Floats modulated (const Workspace& w, const Floats& phase, const Floats& memory, const Floats (&out)[operators]) noexcept
        {
            if constexpr (algorithm == mixedAlgorithms)
            {
                Floats x = phase + (memory & load (w.feedsBack[k]));
                if constexpr (k + 1 < operators)
                {
                    Floats modulation = out[k + 1] & load (w.modulates[k + 1][k]);
                    for (std::size_t j = k + 2; j < operators; ++j)
                        modulation = modulation + (out[j] & load (w.modulates[j][k]));
                    x = x + modulation;
                }
                return x;
            }
            else
            {
                constexpr const FmAlgorithm& routing = fmAlgorithms[algorithm];
                if constexpr (k == routing.feedbackOperator)
                    return phase + memory; // 0 where a lane has no feedback
                else if constexpr (k < routing.modulators.size() && ! routing.modulators[k].empty())
                {
                    constexpr const FmOperatorList& modulators = routing.modulators[k];
                    Floats modulation = out[modulators[0]];
                    [&]<std::size_t... j> (std::index_sequence<j...>)
                    {
                        ((modulation = modulation + out[modulators[j + 1]]), ...);
                    }
                    (std::make_index_sequence<modulators.size() - 1> {});
                    return phase + modulation;
                }
                else
                    return phase;
            }
        }

        // The voice signal: the carriers summed in order onto 0, as the voice's own path does.
        template <std::size_t algorithm>
        static Floats carried (const Workspace& w, const Floats (&out)[operators]) noexcept
        {
            Floats mix (0.0f);
            if constexpr (algorithm == mixedAlgorithms)
            {
                for (std::size_t k = 0; k < operators; ++k)
                    mix = mix + (out[k] & load (w.carries[k]));
            }
            else
            {
                constexpr const FmOperatorList& carriers = fmAlgorithms[algorithm].carriers;
                [&]<std::size_t... c> (std::index_sequence<c...>)
                {
                    ((mix = mix + out[carriers[c]]), ...);
                }
                (std::make_index_sequence<carriers.size()> {});
            }
            return mix;
        }

        // The output of the operator that modulates itself, in every lane.
        template <std::size_t algorithm>
        static Floats fedBack (const Workspace& w, const Floats (&out)[operators]) noexcept
        {
            if constexpr (algorithm == mixedAlgorithms)
            {
                Floats result (0.0f);
                for (std::size_t k = 0; k < operators; ++k)
                    result = result | (out[k] & load (w.feedsBack[k]));
                return result;
            }
            else
                return out[fmAlgorithms[algorithm].feedbackOperator];
        }

        // Operator k of sample i; an operator whose envelope rests at 0 in every lane gives zeros.
        template <std::size_t algorithm, bool someSilent, std::size_t k>
        static void renderOperator (const Workspace& w, Doubles (&state)[halves], std::size_t i, const Floats& memory,
                                    Floats (&out)[operators]) noexcept
        {
            if (someSilent && w.silent[k])
            {
                stepPhase<Phase::unused> (state, w.increment[k], i);
                out[k] = Floats (0.0f);
                return;
            }
            constexpr bool alone = hearsOnlyItsPhase<algorithm, k>();
            // Where all its modulators rest, the sum would add zeros to the wrapped phase, whose
            // cosine is the phase's own (a phase that rounds to a whole cycle wraps to 0, at the
            // same distance from a whole cycle): the phase enters the cosine as it is.
            if constexpr (someSilent && ! alone && algorithm != mixedAlgorithms)
                if (w.modulatorsRest[k])
                {
                    out[k] = shaped (w, k, i, stepPhase<Phase::asIs> (state, w.increment[k], i));
                    return;
                }
            constexpr Phase use = alone ? Phase::asIs : Phase::wrapped;
            out[k] = shaped (w, k, i, modulated<algorithm, k> (w, stepPhase<use> (state, w.increment[k], i), memory, out));
        }

        // Operator k's output for sample i of its input in cycles.
        static Floats shaped (const Workspace& w, std::size_t k, std::size_t i, const Floats& x) noexcept
        {
            const Floats y = VectorKernels::cosOfCycles (x) * load (w.envelope[k].row (i));
            return y * load (w.level[k].row (i));
        }

        using Shape = void (*) (Workspace&, std::size_t) noexcept;

        static void shape (Workspace& w, std::size_t n) noexcept
        {
            bool someSilent = false;
            for (bool silent : w.silent)
                someSilent = someSilent || silent;
            // One loop per algorithm and for mixed lanes, with and without resting operators.
            static constexpr auto shapes = []<std::size_t... a> (std::index_sequence<a...>)
            {
                return std::array<std::array<Shape, sizeof...(a)>, 2> { { { &shape<a, false>... }, { &shape<a, true>... } } };
            }
            (std::make_index_sequence<fmAlgorithmCount + 1> {});
            shapes[someSilent ? 1 : 0][w.algorithm](w, n);
        }

        // The operators of every lane, sample by sample: phases, routing, cosines. The silence
        // checks leave the loop when no operator of the group rests.
        template <std::size_t algorithm, bool someSilent>
        [[gnu::flatten]] static void shape (Workspace& w, std::size_t n) noexcept
        {
            Doubles state[operators][halves];
            for (std::size_t k = 0; k < operators; ++k)
                for (std::size_t h = 0; h < halves; ++h)
                    state[k][h] = Doubles::load_aligned (w.phaseState[k] + h * doublesWidth);
            Floats memory = load (w.memory);
            for (std::size_t i = 0; i < n; ++i)
            {
                Floats out[operators];
                // Written out per operator, 3 to 0, so the outputs stay in registers.
                [&]<std::size_t... k> (std::index_sequence<k...>)
                {
                    (renderOperator<algorithm, someSilent, operators - 1 - k> (w, state[operators - 1 - k], i, memory, out), ...);
                }
                (std::make_index_sequence<operators> {});
                memory = load (w.feedback.row (i)) * fedBack<algorithm> (w, out);
                carried<algorithm> (w, out).store_aligned (w.output[i]);
            }
            memory.store_aligned (w.memory);
            for (std::size_t k = 0; k < operators; ++k)
                for (std::size_t h = 0; h < halves; ++h)
                    state[k][h].store_aligned (w.phaseState[k] + h * doublesWidth);
        }
    };
}
