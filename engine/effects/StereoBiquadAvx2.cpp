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

namespace
{
    // One section over a call in the steps of VectorKit::biquad.
    void inOnePart (float* left, float* right, int n, const Steps<Pair>& taps, VectorKit::BiquadState& leftState,
                    VectorKit::BiquadState& rightState) noexcept
    {
        Steps<Pair> steps = taps;
        store (steps.first (samplesAt (left, right, 0), pairOf (leftState.s1, rightState.s1)), left, right, 0);
        if (n == 1)
        {
            finish (steps, true, leftState, rightState);
            return;
        }
        store (steps.second (samplesAt (left, right, 1), pairOf (leftState.s2, rightState.s2)), left, right, 1);

        runAlone (steps, left, right, 2, n);
        finish (steps, false, leftState, rightState);
    }

    // The shortest call worth splitting.
    constexpr int splitFrom = 32;

    // The later part of a call of n samples split in two.
    int laterLength (int n) noexcept { return std::min ((n / 2) & ~3, StereoBiquad::FreeResponse::longest); }

    // One section over a call of splitFrom to 2 * FreeResponse::longest + 3 samples in two parts:
    // the earlier part [0, later) and the later part [later, n), of a length divisible by four and no longer than
    // the earlier one. Their first samples run side by side in the lanes of one four-lane batch
    // into `zeroState`, the later part from zero memory; the earlier part's last samples follow
    // alone. Its end memory then goes through the free response into the later part's samples,
    // in the pass that stores both parts' samples as floats.
    void inTwoParts (float* left, float* right, int n, const Steps<Pair>& taps, VectorKit::BiquadState& leftState,
                     VectorKit::BiquadState& rightState, const StereoBiquad::FreeResponse& response) noexcept
    {
        const int length = laterLength (n), later = n - length;
        // Both parts' samples as the lanes hold them, at [4k] sample k of each part, the later
        // part's (from zero memory) in the upper half: whole registers store faster than halves,
        // and the last pass turns four samples at a time into floats.
        alignas (32) double zeroState[4 * StereoBiquad::FreeResponse::longest];

        Steps<Quad> both = join (taps, taps);
        const auto samplesOfBoth = [left, right, later] (int k) {
            return _mm256_set_pd (right[later + k], left[later + k], right[k], left[k]);
        };
        const auto keep = [&zeroState] (Quad y, int k) { _mm256_store_pd (zeroState + 4 * k, y); };
        keep (both.first (samplesOfBoth (0), join (pairOf (leftState.s1, rightState.s1), Pair {})), 0);
        keep (both.second (samplesOfBoth (1), join (pairOf (leftState.s2, rightState.s2), Pair {})), 1);
        for (int k = 2; k < length; k += 2)
        {
            const __m128 earlier = loadTwo (left, right, k), after = loadTwo (left, right, later + k);
            Quad ya, yb;
            both.two (_mm256_cvtps_pd (_mm_movelh_ps (earlier, after)), _mm256_cvtps_pd (_mm_movehl_ps (after, earlier)), ya, yb);
            keep (ya, k);
            keep (yb, k + 1);
        }

        Steps<Pair> first, second;
        split (both, first, second); // the earlier part's steps, the later part's
        runAlone (first, left, right, length, later);

        // The earlier part's end memory, as finish would leave it (not yet settled).
        const Pair s1 = first.b1 * first.xPrevious - first.onPrevious * first.yPrevious
                        + (first.b2 * first.xOlder - first.onOlder * first.yOlder);
        const Pair s2 = first.b2 * first.xPrevious - first.onOlder * first.yPrevious;
        const Quad onS1 = join (s1, s1), onS2 = join (s2, s2);
        // Four samples a round: both channels' samples k .. k + 3 in one register each.
        const auto storeFour = [left, right] (Quad samples01, Quad samples23, int start) {
            const __m128 a = _mm256_cvtpd_ps (samples01), b = _mm256_cvtpd_ps (samples23); // left, right, left, right
            _mm_storeu_ps (left + start, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (right + start, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
        };
        const auto corrected = [&] (Quad zeroLater, int k) {
            return (zeroLater + onS1 * _mm256_load_pd (response.toS1() + 2 * k)) + onS2 * _mm256_load_pd (response.toS2() + 2 * k);
        };
        Quad y {};
        for (int k = 0; k < length; k += 4)
        {
            const double* at = zeroState + 4 * k;
            const Quad y0 = _mm256_load_pd (at), y1 = _mm256_load_pd (at + 4), y2 = _mm256_load_pd (at + 8),
                       y3 = _mm256_load_pd (at + 12);
            storeFour (_mm256_permute2f128_pd (y0, y1, 0x20), _mm256_permute2f128_pd (y2, y3, 0x20), k);
            const Quad laterFirst = corrected (_mm256_permute2f128_pd (y0, y1, 0x31), k);
            y = corrected (_mm256_permute2f128_pd (y2, y3, 0x31), k + 2);
            storeFour (laterFirst, y, later + k);
        }
        second.yOlder = low (y);
        second.yPrevious = high (y);
        finish (second, false, leftState, rightState);
    }
}

[[gnu::flatten]] void StereoBiquad::sectionAvx2 (float* left, float* right, int n, const VectorKit::BiquadTaps& taps,
                                                 VectorKit::BiquadState& leftState, VectorKit::BiquadState& rightState,
                                                 FreeResponse* response) noexcept
{
    if (n <= 0)
        return;
    const Steps<Pair> steps = stepsFor (taps);
    if (n < splitFrom || response == nullptr)
    {
        inOnePart (left, right, n, steps, leftState, rightState);
        return;
    }
    // Pieces of twice the longest later part, the last one longer rather than too short to split.
    constexpr int piece = 2 * FreeResponse::longest;
    response->reach (taps, laterLength (n));
    int start = 0;
    for (; n - start >= piece + splitFrom; start += piece)
        inTwoParts (left + start, right + start, piece, steps, leftState, rightState, *response);
    inTwoParts (left + start, right + start, n - start, steps, leftState, rightState, *response);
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
