// One section, and two sections in turn, over two channels for AVX-512; the build compiles this unit alone with
// that flag. Nothing here is inline code another unit could share: the steps live in an anonymous
// namespace and the entry point inlines them whole.
#include "engine/effects/StereoBiquad.h"

#if defined(__AVX512F__)
#include "engine/effects/StereoBiquadSteps.h"

namespace
{
    // Both sections' pairs of samples in the lanes of one register: for each section the left
    // channel's samples i and i + 1, then the right's, the first section in the lower half. Each
    // lane runs Steps::two for its sample: the pair's first output from the outputs before it,
    // the second in terms of those outputs too, rounded as Steps::two rounds them.
    struct PairLanes
    {
        __m512d b0, b1, b2, firstA, onOlder, onPrevious;
        __m512d x, y; // the last pair's inputs and outputs

        static __m512d perSection (const Pair& first, const Pair& second) noexcept
        {
            return _mm512_setr_pd (first[0], first[0], first[0], first[0], second[0], second[0], second[0], second[0]);
        }

        // A section's [older, previous] of each channel, both sections side by side.
        static __m512d history (const Pair& firstOlder, const Pair& firstPrevious, const Pair& secondOlder, const Pair& secondPrevious) noexcept
        {
            return _mm512_setr_pd (firstOlder[0], firstPrevious[0], firstOlder[1], firstPrevious[1], secondOlder[0], secondPrevious[0],
                                   secondOlder[1], secondPrevious[1]);
        }

        PairLanes (const Steps<Pair>& first, const Steps<Pair>& second) noexcept
            : b0 (perSection (first.b0, second.b0)),
              b1 (perSection (first.b1, second.b1)),
              b2 (perSection (first.b2, second.b2)),
              firstA (perSection (first.firstA, second.firstA)),
              onOlder (_mm512_setr_pd (first.olderA[0], first.olderB[0], first.olderA[0], first.olderB[0], second.olderA[0],
                                       second.olderB[0], second.olderA[0], second.olderB[0])),
              onPrevious (_mm512_setr_pd (first.firstA[0], first.previousB[0], first.firstA[0], first.previousB[0], second.firstA[0],
                                          second.previousB[0], second.firstA[0], second.previousB[0])),
              x (history (first.xOlder, first.xPrevious, second.xOlder, second.xPrevious)),
              y (history (first.yOlder, first.yPrevious, second.yOlder, second.yPrevious))
        {
        }

        // ya = (feedA + olderA yOlder) + firstA yPrevious
        // yb = ((feedB + firstA feedA) + olderB yOlder) + previousB yPrevious
        void two (const __m512d& next) noexcept
        {
            const __m512d between = _mm512_shuffle_pd (x, next, 0x55); // samples i - 1 and i
            const __m512d feed = _mm512_add_pd (_mm512_add_pd (_mm512_mul_pd (b0, next), _mm512_mul_pd (b1, between)), _mm512_mul_pd (b2, x));
            const __m512d fed = _mm512_mask_blend_pd (0xaa, feed, _mm512_add_pd (feed, _mm512_mul_pd (firstA, _mm512_unpacklo_pd (feed, feed))));
            y = _mm512_add_pd (_mm512_add_pd (fed, _mm512_mul_pd (onOlder, _mm512_unpacklo_pd (y, y))),
                               _mm512_mul_pd (onPrevious, _mm512_unpackhi_pd (y, y)));
            x = next;
        }

        void leave (Steps<Pair>& first, Steps<Pair>& second) const noexcept
        {
            alignas (64) double xs[8], ys[8];
            _mm512_store_pd (xs, x);
            _mm512_store_pd (ys, y);
            first.xOlder = pairOf (xs[0], xs[2]);
            first.xPrevious = pairOf (xs[1], xs[3]);
            first.yOlder = pairOf (ys[0], ys[2]);
            first.yPrevious = pairOf (ys[1], ys[3]);
            second.xOlder = pairOf (xs[4], xs[6]);
            second.xPrevious = pairOf (xs[5], xs[7]);
            second.yOlder = pairOf (ys[4], ys[6]);
            second.yPrevious = pairOf (ys[5], ys[7]);
        }
    };

    // Samples i and i + 1 of the left channel, then of the right.
    __m128 pairsAt (const float* left, const float* right, int i) noexcept
    {
        return _mm_loadh_pi (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (left + i))), reinterpret_cast<const __m64*> (right + i));
    }

    void storePairs (__m128 y, float* left, float* right, int i) noexcept
    {
        _mm_storel_pi (reinterpret_cast<__m64*> (left + i), y);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right + i), y);
    }
}

namespace
{
    typedef double Oct __attribute__ ((vector_size (64))); // one section, both channels, four parts of a call

    constexpr int parts = 4;

    constexpr Pair Steps<Pair>::*pairMembers[] { &Steps<Pair>::b0, &Steps<Pair>::b1, &Steps<Pair>::b2,
                                                 &Steps<Pair>::onPrevious, &Steps<Pair>::onOlder, &Steps<Pair>::firstA,
                                                 &Steps<Pair>::olderA, &Steps<Pair>::olderB, &Steps<Pair>::previousB,
                                                 &Steps<Pair>::xPrevious, &Steps<Pair>::xOlder, &Steps<Pair>::yPrevious,
                                                 &Steps<Pair>::yOlder };
    constexpr Oct Steps<Oct>::*octMembers[] { &Steps<Oct>::b0, &Steps<Oct>::b1, &Steps<Oct>::b2,
                                              &Steps<Oct>::onPrevious, &Steps<Oct>::onOlder, &Steps<Oct>::firstA,
                                              &Steps<Oct>::olderA, &Steps<Oct>::olderB, &Steps<Oct>::previousB,
                                              &Steps<Oct>::xPrevious, &Steps<Oct>::xOlder, &Steps<Oct>::yPrevious,
                                              &Steps<Oct>::yOlder };

    // Part j's channels in lanes 2j and 2j + 1.
    Oct octOf (const Pair (&of)[parts]) noexcept
    {
        return Oct { of[0][0], of[0][1], of[1][0], of[1][1], of[2][0], of[2][1], of[3][0], of[3][1] };
    }

    Steps<Oct> spread (const Steps<Pair>& steps) noexcept
    {
        Steps<Oct> all;
        for (std::size_t m = 0; m < std::size (pairMembers); ++m)
        {
            const Pair member = steps.*pairMembers[m];
            all.*octMembers[m] = octOf ({ member, member, member, member });
        }
        return all;
    }

    void gather (const Steps<Oct>& all, Steps<Pair> (&each)[parts]) noexcept
    {
        for (std::size_t m = 0; m < std::size (pairMembers); ++m)
            for (int j = 0; j < parts; ++j)
                each[j].*pairMembers[m] = Pair { (all.*octMembers[m])[2 * j], (all.*octMembers[m])[2 * j + 1] };
    }

    // The shortest call this unit splits in four; shorter ones take the AVX2 unit's two parts.
    constexpr int fourPartsFrom = 64;

    // The length of each later part of a call of n samples split in four.
    int partLength (int n) noexcept { return std::min ((n / parts) & ~3, StereoBiquad::FreeResponse::longest / 2); }

    // Before finish: a section's end memory over a part, not yet settled.
    void endMemory (const Steps<Pair>& steps, Pair& s1, Pair& s2) noexcept
    {
        s1 = steps.b1 * steps.xPrevious - steps.onPrevious * steps.yPrevious + (steps.b2 * steps.xOlder - steps.onOlder * steps.yOlder);
        s2 = steps.b2 * steps.xPrevious - steps.onOlder * steps.yPrevious;
    }

    // One section over a call of fourPartsFrom to 2 * FreeResponse::longest + 63 samples in four
    // parts: the earliest [0, n - 3 length), then three of `length` samples (divisible by four).
    // Their first `length` samples run side by side in the lanes of one register into
    // `zeroState`, the later parts from zero memory; the earliest part's last samples follow
    // alone. Each part's end memory, once its own last two samples have been corrected, then goes
    // through the free response into the next part, in the pass that stores every sample as a float.
    void inFourParts (float* left, float* right, int n, const Steps<Pair>& taps, VectorKit::BiquadState& leftState,
                      VectorKit::BiquadState& rightState, const StereoBiquad::FreeResponse& response) noexcept
    {
        const int length = partLength (n), earliest = n - 3 * length;
        int starts[parts] { 0, earliest, earliest + length, earliest + 2 * length };
        // At [8k] every part's sample k, part j's channels in lanes 2j and 2j + 1.
        alignas (64) double zeroState[8 * StereoBiquad::FreeResponse::longest / 2];

        const auto inputsAt = [left, right, &starts] (int k) {
            __m128 two[parts]; // left k, right k, left k + 1, right k + 1 of each part
            for (int j = 0; j < parts; ++j)
                two[j] = loadTwo (left, right, starts[j] + k);
            const __m256 first = _mm256_set_m128 (_mm_movelh_ps (two[2], two[3]), _mm_movelh_ps (two[0], two[1]));
            const __m256 next = _mm256_set_m128 (_mm_movehl_ps (two[3], two[2]), _mm_movehl_ps (two[1], two[0]));
            return std::pair<Oct, Oct> { _mm512_cvtps_pd (first), _mm512_cvtps_pd (next) };
        };
        const auto keep = [&zeroState] (Oct y, int k) { _mm512_store_pd (zeroState + 8 * k, y); };

        Steps<Oct> all = spread (taps);
        {
            const auto [x0, x1] = inputsAt (0);
            keep (all.first (x0, octOf ({ pairOf (leftState.s1, rightState.s1), Pair {}, Pair {}, Pair {} })), 0);
            keep (all.second (x1, octOf ({ pairOf (leftState.s2, rightState.s2), Pair {}, Pair {}, Pair {} })), 1);
        }
        for (int k = 2; k < length; k += 2)
        {
            const auto [xa, xb] = inputsAt (k);
            Oct ya, yb;
            all.two (xa, xb, ya, yb);
            keep (ya, k);
            keep (yb, k + 1);
        }

        Steps<Pair> each[parts];
        gather (all, each);
        runAlone (each[0], left, right, length, earliest);

        // Each part's memory going into the next: the earliest part's from its steps, the others'
        // from their last two samples corrected as the pass below corrects them.
        Pair s1[parts] {}, s2[parts] {};
        const double* toS1 = response.toS1();
        const double* toS2 = response.toS2();
        const auto corrected = [&] (int j, int k) {
            return (Pair { zeroState[8 * k + 2 * j], zeroState[8 * k + 2 * j + 1] } + s1[j - 1] * toS1[2 * k])
                   + s2[j - 1] * toS2[2 * k];
        };
        endMemory (each[0], s1[0], s2[0]);
        for (int j = 1; j < parts; ++j)
        {
            each[j].yOlder = corrected (j, length - 2);
            each[j].yPrevious = corrected (j, length - 1);
            endMemory (each[j], s1[j], s2[j]);
        }
        finish (each[parts - 1], false, leftState, rightState);

        // The memory each lane's part starts from; the earliest part's lanes are left as they are.
        const Oct onS1 = octOf ({ Pair {}, s1[0], s1[1], s1[2] }), onS2 = octOf ({ Pair {}, s2[0], s2[1], s2[2] });
        constexpr __mmask8 later = 0xfc;
        for (int k = 0; k < length; k += 4)
        {
            __m256 rows[4]; // sample k + t of every part: left and right of part 0, of part 1, ...
            for (int t = 0; t < 4; ++t)
            {
                const __m512d z = _mm512_load_pd (zeroState + 8 * (k + t));
                const __m512d withS1 = _mm512_mask_add_pd (z, later, z, onS1 * _mm512_set1_pd (toS1[2 * (k + t)]));
                rows[t] = _mm512_cvtpd_ps (_mm512_mask_add_pd (withS1, later, withS1, onS2 * _mm512_set1_pd (toS2[2 * (k + t)])));
            }
            // Within each half (parts 0 and 1, parts 2 and 3): four samples of each channel.
            const __m256 low01 = _mm256_shuffle_ps (rows[0], rows[1], 0x44), high01 = _mm256_shuffle_ps (rows[0], rows[1], 0xee);
            const __m256 low23 = _mm256_shuffle_ps (rows[2], rows[3], 0x44), high23 = _mm256_shuffle_ps (rows[2], rows[3], 0xee);
            const __m256 lefts = _mm256_shuffle_ps (low01, low23, 0x88), rights = _mm256_shuffle_ps (low01, low23, 0xdd);
            const __m256 nextLefts = _mm256_shuffle_ps (high01, high23, 0x88), nextRights = _mm256_shuffle_ps (high01, high23, 0xdd);
            _mm_storeu_ps (left + starts[0] + k, _mm256_castps256_ps128 (lefts));
            _mm_storeu_ps (right + starts[0] + k, _mm256_castps256_ps128 (rights));
            _mm_storeu_ps (left + starts[1] + k, _mm256_castps256_ps128 (nextLefts));
            _mm_storeu_ps (right + starts[1] + k, _mm256_castps256_ps128 (nextRights));
            _mm_storeu_ps (left + starts[2] + k, _mm256_extractf128_ps (lefts, 1));
            _mm_storeu_ps (right + starts[2] + k, _mm256_extractf128_ps (rights, 1));
            _mm_storeu_ps (left + starts[3] + k, _mm256_extractf128_ps (nextLefts, 1));
            _mm_storeu_ps (right + starts[3] + k, _mm256_extractf128_ps (nextRights, 1));
        }
    }
}

[[gnu::flatten]] void StereoBiquad::sectionAvx512 (float* left, float* right, int n, const VectorKit::BiquadTaps& taps,
                                                   VectorKit::BiquadState& leftState, VectorKit::BiquadState& rightState,
                                                   FreeResponse* response) noexcept
{
    if (n < fourPartsFrom || response == nullptr)
    {
        sectionAvx2 (left, right, n, taps, leftState, rightState, response);
        return;
    }
    // Pieces of the longest four parts, the last one longer rather than too short to split.
    constexpr int piece = parts * FreeResponse::longest / 2;
    response->reach (taps, partLength (n));
    const Steps<Pair> steps = stepsFor (taps);
    int start = 0;
    for (; n - start >= piece + fourPartsFrom; start += piece)
        inFourParts (left + start, right + start, piece, steps, leftState, rightState, *response);
    inFourParts (left + start, right + start, n - start, steps, leftState, rightState, *response);
}

[[gnu::flatten]] void StereoBiquad::inTurnAvx512 (const InTurn& call) noexcept
{
    // One register takes the first section's pair p and the second's pair p - lag; the lanes wait
    // on their neighbour's outputs, so the second section's input is read back from further away.
    constexpr int lag = 8;
    runInTurn<lag> (call, [] (Steps<Pair>& first, Steps<Pair>& second, float* left, float* right, int p, int pairs) {
        const auto pairAt = [] (int q) { return 2 + 2 * q; };
        PairLanes both (first, second);
        for (; p < pairs; ++p)
        {
            const int i = pairAt (p), behind = pairAt (p - lag);
            both.two (_mm512_cvtps_pd (_mm256_set_m128 (pairsAt (left, right, behind), pairsAt (left, right, i))));
            const __m256 out = _mm512_cvtpd_ps (both.y);
            storePairs (_mm256_castps256_ps128 (out), left, right, i);
            storePairs (_mm256_extractf128_ps (out, 1), left, right, behind);
        }
        both.leave (first, second);
    });
}
#endif
