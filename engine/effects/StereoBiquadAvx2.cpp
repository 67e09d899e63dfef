// One section, and two sections in turn, over two channels for AVX2; the build compiles this unit
// alone with that flag. Nothing here is inline code another unit could share: the steps live in an anonymous
// namespace and the entry point inlines them whole.
#include "engine/effects/StereoBiquad.h"

#if defined(__AVX2__)
#include "engine/effects/StereoBiquadSteps.h"

namespace
{
    // Both sections' steps in the lanes of one four-lane batch, the first section's in the lower
    // half, and back.
    Quad join (Pair low, Pair high) noexcept { return _mm256_set_m128d (high, low); }
    Pair low (Quad lanes) noexcept { return _mm256_castpd256_pd128 (lanes); }
    Pair high (Quad lanes) noexcept { return _mm256_extractf128_pd (lanes, 1); }

    constexpr Pair Steps<Pair>::*members[] { &Steps<Pair>::b0, &Steps<Pair>::b1, &Steps<Pair>::b2,
                                             &Steps<Pair>::onPrevious, &Steps<Pair>::onOlder, &Steps<Pair>::firstA,
                                             &Steps<Pair>::olderA, &Steps<Pair>::olderB, &Steps<Pair>::previousB,
                                             &Steps<Pair>::xPrevious, &Steps<Pair>::xOlder, &Steps<Pair>::yPrevious,
                                             &Steps<Pair>::yOlder };
    constexpr Quad Steps<Quad>::*quadMembers[] { &Steps<Quad>::b0, &Steps<Quad>::b1, &Steps<Quad>::b2,
                                                 &Steps<Quad>::onPrevious, &Steps<Quad>::onOlder, &Steps<Quad>::firstA,
                                                 &Steps<Quad>::olderA, &Steps<Quad>::olderB, &Steps<Quad>::previousB,
                                                 &Steps<Quad>::xPrevious, &Steps<Quad>::xOlder, &Steps<Quad>::yPrevious,
                                                 &Steps<Quad>::yOlder };

    Steps<Quad> join (const Steps<Pair>& first, const Steps<Pair>& second) noexcept
    {
        Steps<Quad> both;
        for (std::size_t m = 0; m < std::size (members); ++m)
            both.*quadMembers[m] = join (first.*members[m], second.*members[m]);
        return both;
    }

    void split (const Steps<Quad>& both, Steps<Pair>& first, Steps<Pair>& second) noexcept
    {
        for (std::size_t m = 0; m < std::size (members); ++m)
        {
            first.*members[m] = low (both.*quadMembers[m]);
            second.*members[m] = high (both.*quadMembers[m]);
        }
    }
}

[[gnu::flatten]] void StereoBiquad::sectionAvx2 (float* left, float* right, int n, const VectorKit::BiquadTaps& taps,
                                                 VectorKit::BiquadState& leftState, VectorKit::BiquadState& rightState) noexcept
{
    if (n <= 0)
        return;
    Steps<Pair> steps = stepsFor (taps);
    store (steps.first (samplesAt (left, right, 0), pairOf (leftState.s1, rightState.s1)), left, right, 0);
    if (n == 1)
    {
        finish (steps, true, leftState, rightState);
        return;
    }
    store (steps.second (samplesAt (left, right, 1), pairOf (leftState.s2, rightState.s2)), left, right, 1);

    int i = 2;
    for (; i + 1 < n; i += 2)
    {
        const __m128 x = loadTwo (left, right, i);
        Pair ya, yb;
        steps.two (widened (x), widened (_mm_movehl_ps (x, x)), ya, yb);
        storeTwo (rounded (ya), rounded (yb), left, right, i);
    }
    if (i < n)
        store (steps.one (samplesAt (left, right, i)), left, right, i);
    finish (steps, false, leftState, rightState);
}

[[gnu::flatten]] void StereoBiquad::inTurnAvx2 (const InTurn& call) noexcept
{
    // One batch takes the first section's pair p and the second's pair p - lag.
    constexpr int lag = 4;
    runInTurn<lag> (call, [] (Steps<Pair>& first, Steps<Pair>& second, float* left, float* right, int p, int pairs) {
        const auto pairAt = [] (int q) { return 2 + 2 * q; };
        Steps<Quad> both = join (first, second);
        for (; p < pairs; ++p)
        {
            const int i = pairAt (p), behind = pairAt (p - lag);
            const __m128 in = loadTwo (left, right, i), between = loadTwo (left, right, behind);
            const Quad xa = _mm256_cvtps_pd (_mm_movelh_ps (in, between));
            const Quad xb = _mm256_cvtps_pd (_mm_movehl_ps (between, in));
            Quad ya, yb;
            both.two (xa, xb, ya, yb);
            const __m128 outA = _mm256_cvtpd_ps (ya), outB = _mm256_cvtpd_ps (yb);
            storeTwo (outA, outB, left, right, i);
            storeTwo (_mm_movehl_ps (outA, outA), _mm_movehl_ps (outB, outB), left, right, behind);
        }
        split (both, first, second);
    });
}
#endif
