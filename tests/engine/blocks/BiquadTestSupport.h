/*
 * Reference math for the biquad tests, computed in double precision and independent of the filter
 * code. analyticMagnitude maps a digital frequency onto a normalised analog frequency through the
 * bilinear warp, then takes |H| of the analog prototype for the filter type. response evaluates
 * the transfer function of a set of float coefficients on the unit circle. roundingBound estimates
 * how far coefficient rounding can move that magnitude. poleRadius gives the largest pole
 * magnitude.
 */
#pragma once

#include "engine/blocks/BiquadCoefficients.h"

#include <cmath>
#include <complex>
#include <limits>

namespace biquadtest
{
    constexpr double pi = 3.141592653589793;

    // The analog prototype of each type at the normalised frequency s (corner at |s| = 1),
    // written independently of the digital coefficient table.
    inline std::complex<double> prototype (int type, std::complex<double> s, double resonance, double gain)
    {
        // Resonance in decibels becomes the quality factor: 0 dB gives q = 1 and 6 dB gives about
        // 2.
        const double q = std::pow (10.0, resonance / 20.0);
        // Peak takes its boost or cut from gain; every other type takes it from resonance. The
        // sign only chooses boost or cut below.
        const double g = type == BiquadType::peak ? gain : resonance;
        // Linear amplitude of |g|, so a cut of -9 dB is the exact reciprocal of a 9 dB boost.
        const double bigG = std::pow (10.0, std::abs (g) / 20.0);
        const auto s2 = s * s;
        const auto poles = s2 + s / q + 1.0;
        // The shelves divide by this fixed Butterworth denominator, so their slope does not depend
        // on q.
        const auto butterworth = s2 + std::sqrt (2.0) * s + 1.0;

        switch (type)
        {
            case BiquadType::lowPass: return 1.0 / poles;
            case BiquadType::highPass: return s2 / poles;
            case BiquadType::bandPass: return (s / q) / poles;
            case BiquadType::notch: return (s2 + 1.0) / poles;
            case BiquadType::peak:
            {
                const auto boosted = s2 + bigG * s / q + 1.0;
                // At the corner s = j both quadratics lose their real part, so the ratio is
                // exactly bigG; a -9 dB peak gives about 1 / 2.818 = 0.355 there.
                return g >= 0.0 ? boosted / poles : poles / boosted;
            }
            case BiquadType::lowShelf:
            {
                // |H| is bigG at s = 0 and tends to 1 as |s| grows: the boost sits below the
                // corner.
                const auto shelf = s2 + std::sqrt (2.0 * bigG) * s + bigG;
                return g >= 0.0 ? shelf / butterworth : butterworth / shelf;
            }
            case BiquadType::highShelf:
            {
                // Mirror of the low shelf: 1 at s = 0 and bigG as |s| grows.
                const auto shelf = bigG * s2 + std::sqrt (2.0 * bigG) * s + 1.0;
                return g >= 0.0 ? shelf / butterworth : butterworth / shelf;
            }
            // On the imaginary axis numerator and denominator have equal magnitude, so |H| is 1 at
            // every frequency.
            case BiquadType::allPass: return (s2 - s / q + 1.0) / poles;
            // NaN makes any EXPECT_NEAR against an unknown type fail.
            default: return std::numeric_limits<double>::quiet_NaN();
        }
    }

    // |H| of the ideal bilinear design at `frequency` (0 .. sampleRate / 2 inclusive).
    inline double analyticMagnitude (int type, double corner, double resonance, double gain, double sampleRate,
                                     double frequency)
    {
        // Pre-warped corner of the bilinear transform; a frequency equal to the corner gives omega
        // = 1 below.
        const double warpedCorner = std::tan (pi * corner / sampleRate);
        // tan diverges at half the rate, so the limit is taken at a very large |s| instead.
        if (frequency >= sampleRate / 2.0)
        {
            // s -> infinity: the ratio of the leading terms, taken at a huge |s|.
            return std::abs (prototype (type, std::complex<double> (0.0, 1.0e12), resonance, gain));
        }
        const double omega = std::tan (pi * frequency / sampleRate) / warpedCorner;
        return std::abs (prototype (type, std::complex<double> (0.0, omega), resonance, gain));
    }

    inline std::complex<double> response (const BiquadCoefficients& c, double frequency)
    {
        // z^-1 on the unit circle at this frequency; a0 is taken as 1.
        const auto z1 = std::polar (1.0, -2.0 * pi * frequency / (double) c.sampleRate);
        const auto z2 = z1 * z1;
        return ((double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2) / (1.0 + (double) c.a1 * z1 + (double) c.a2 * z2);
    }

    // How far rounding the five coefficients to float can move |H| at `frequency`.
    inline double roundingBound (const BiquadCoefficients& c, double frequency)
    {
        const auto z1 = std::polar (1.0, -2.0 * pi * frequency / (double) c.sampleRate);
        const double denominator = std::abs (1.0 + (double) c.a1 * z1 + (double) c.a2 * z1 * z1);
        const double numeratorTerms = std::abs (c.b0) + std::abs (c.b1) + std::abs (c.b2);
        const double denominatorTerms = 1.0 + std::abs (c.a1) + std::abs (c.a2);
        const double magnitude = std::abs (response (c, frequency));
        constexpr double eps = std::numeric_limits<float>::epsilon();
        // First-order sum of one float epsilon of relative error on each coefficient, times four:
        // numerator terms directly, denominator terms weighted by |H|, all over |denominator|.
        return 4.0 * eps * (numeratorTerms + magnitude * denominatorTerms) / denominator;
    }

    // Largest pole radius of z^2 + a1 z + a2.
    inline double poleRadius (const BiquadCoefficients& c)
    {
        const double a1 = c.a1, a2 = c.a2;
        const double discriminant = a1 * a1 - 4.0 * a2;
        // Complex conjugate roots have product a2, so both have radius sqrt(a2).
        if (discriminant < 0.0)
            return std::sqrt (a2);
        const double root = std::sqrt (discriminant);
        // Real roots: the one of larger magnitude.
        return std::max (std::abs ((-a1 + root) / 2.0), std::abs ((-a1 - root) / 2.0));
    }
}
