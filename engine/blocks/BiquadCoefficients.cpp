#include "engine/blocks/BiquadCoefficients.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
    constexpr double pi = 3.141592653589793;
    constexpr double sqrt2 = 1.4142135623730951;

    // The row is formed in double and rounded once. a2 absorbs the rounding of a1, so that
    // 1 + a1 + a2, the product of the poles' distances from z = 1, keeps its value: at low
    // frequencies it is far smaller than a float step near 1, and independent rounding would
    // push a pole onto or past the unit circle.
    void store (BiquadCoefficients& r, double n, double b0, double b1, double b2, double a1, double a2) noexcept
    {
        a1 *= n;
        a2 *= n;
        r.a1 = (float) a1;
        r.a2 = (float) (((1.0 + a1) + a2) - 1.0 - (double) r.a1);
        r.b0 = (float) (b0 * n);
        r.b1 = (float) (b1 * n);
        r.b2 = (float) (b2 * n);
    }

    // A low-pass passes DC, where 1 + a1 + a2 is its whole denominator: what rounding a2 left
    // there is made up by scaling the numerator, whose small terms round with little error, so a
    // low-pass tuned far down at a high rate still passes DC at unity.
    void storeLowPass (BiquadCoefficients& r, double n, double kk, double kq) noexcept
    {
        const double poleProduct = 4.0 * kk * n;
        store (r, n, kk, 2.0 * kk, kk, 2.0 * (kk - 1.0), 1.0 - kq + kk);
        const double realised = (1.0 + (double) r.a1) + (double) r.a2;
        const double scale = n * realised / poleProduct;
        r.b0 = (float) (kk * scale);
        r.b1 = (float) (2.0 * kk * scale);
        r.b2 = r.b0;
    }
}

void computeBiquadCoefficients (BiquadCoefficients& record, float frequency, float resonance, float gain, int type) noexcept
{
    if (type < BiquadType::lowPass || type > BiquadType::allPass)
        return;

    // Only the peak and the shelves have a gain, and only the shelves go without Q.
    const bool shelf = type == BiquadType::lowShelf || type == BiquadType::highShelf;
    const double g = type == BiquadType::peak ? gain : resonance;
    const double bigG = shelf || type == BiquadType::peak ? (float) std::pow (10.0, std::abs (g) / 20.0) : 1.0;
    const double q = shelf ? 1.0 : (float) std::pow (10.0, (double) resonance * 0.05);

    // A cutting high shelf puts its poles at K / sqrt(G), so its lowest frequency rises by
    // that factor to keep the poles as far from z = 1 as every other type's.
    const double rate = record.sampleRate;
    const double highest = rate * biquadHighestFrequencyRatio;
    double lowest = rate * biquadLowestFrequencyRatio;
    if (type == BiquadType::highShelf && g < 0.0)
        lowest = std::min (lowest * std::sqrt (bigG), highest);

    const double limited = std::clamp ((double) frequency, lowest, highest);
    const double k = (float) std::tan (limited * pi / rate);

    const double kk = k * k;
    const double kq = k / q;
    const double a1 = 2.0 * (kk - 1.0);

    switch (type)
    {
        case BiquadType::lowPass:
            storeLowPass (record, 1.0 / (1.0 + kq + kk), kk, kq);
            break;

        case BiquadType::highPass:
            store (record, 1.0 / (1.0 + kq + kk), 1.0, -2.0, 1.0, a1, 1.0 - kq + kk);
            break;

        case BiquadType::bandPass:
            store (record, 1.0 / (1.0 + kq + kk), kq, 0.0, -kq, a1, 1.0 - kq + kk);
            break;

        case BiquadType::notch:
            store (record, 1.0 / (1.0 + kq + kk), 1.0 + kk, a1, 1.0 + kk, a1, 1.0 - kq + kk);
            break;

        case BiquadType::peak:
        {
            const double gkq = bigG * kq;
            if (g >= 0.0)
                store (record, 1.0 / (1.0 + kq + kk), 1.0 + gkq + kk, a1, 1.0 - gkq + kk, a1, 1.0 - kq + kk);
            else
                store (record, 1.0 / (1.0 + gkq + kk), 1.0 + kq + kk, a1, 1.0 - kq + kk, a1, 1.0 - gkq + kk);
            break;
        }

        case BiquadType::lowShelf:
        {
            const double rk = sqrt2 * k;
            const double rgk = std::sqrt (2.0 * bigG) * k;
            const double gkk = bigG * kk;
            if (g >= 0.0)
                store (record, 1.0 / (1.0 + rk + kk), 1.0 + rgk + gkk, 2.0 * (gkk - 1.0), 1.0 - rgk + gkk, a1,
                       1.0 - rk + kk);
            else
                store (record, 1.0 / (1.0 + rgk + gkk), 1.0 + rk + kk, a1, 1.0 - rk + kk, 2.0 * (gkk - 1.0),
                       1.0 - rgk + gkk);
            break;
        }

        case BiquadType::highShelf:
        {
            const double rk = sqrt2 * k;
            const double rgk = std::sqrt (2.0 * bigG) * k;
            if (g >= 0.0)
                store (record, 1.0 / (1.0 + rk + kk), bigG + rgk + kk, 2.0 * (kk - bigG), bigG - rgk + kk, a1,
                       1.0 - rk + kk);
            else
                store (record, 1.0 / (bigG + rgk + kk), 1.0 + rk + kk, a1, 1.0 - rk + kk, 2.0 * (kk - bigG),
                       bigG - rgk + kk);
            break;
        }

        case BiquadType::allPass:
            store (record, 1.0 / (1.0 + kq + kk), 1.0 - kq + kk, a1, 1.0 + kq + kk, a1, 1.0 - kq + kk);
            break;

        default:
            break;
    }
}

double BiquadCoefficients::magnitudeAt (double normalisedFrequency) const noexcept
{
    const auto z = std::polar (1.0, pi * normalisedFrequency);
    const auto numerator = ((double) b0 * z + (double) b1) * z + (double) b2;
    const auto denominator = (z + (double) a1) * z + (double) a2;
    return std::abs (numerator) / std::abs (denominator);
}
