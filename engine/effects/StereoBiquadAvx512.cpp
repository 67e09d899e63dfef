// Two sections in turn over two channels for AVX-512; the build compiles this unit alone with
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
