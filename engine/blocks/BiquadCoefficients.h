#pragma once

// Coefficients of one second-order section, normalised so that a0 = 1:
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
// The caller sets sampleRate; computeBiquadCoefficients fills the rest.
struct BiquadCoefficients
{
    float sampleRate = 44100.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;

    // |H| at a frequency given as a fraction of half the sample rate (1 = Nyquist):
    // |b0 z^2 + b1 z + b2| / |z^2 + a1 z + a2| on the unit circle, in double precision.
    double magnitudeAt (double normalisedFrequency) const noexcept;
};

// The filter types understood by computeBiquadCoefficients.
struct BiquadType
{
    static constexpr int lowPass = 0;
    static constexpr int highPass = 1;
    static constexpr int bandPass = 2;
    static constexpr int notch = 3;
    static constexpr int peak = 4;
    static constexpr int lowShelf = 5;
    static constexpr int highShelf = 6;
    static constexpr int allPass = 7;
};

// Frequencies are limited to this band (fractions of the sample rate) before the design: the
// bilinear design leaves its useful range at half the sample rate, where the tangent grows
// without bound and turns negative beyond, and the float coefficients of a section tuned too
// close to 0 Hz lose its poles to rounding. Inside the band every section is stable.
inline constexpr double biquadLowestFrequencyRatio = 5.0e-5;
inline constexpr double biquadHighestFrequencyRatio = 0.499;

// Fills a1, a2, b0, b1, b2 of `record` for its sample rate. Q = 10^(resonance / 20). The gain
// in dB is `gain` for the peak type and `resonance` for the shelves, which ignore Q. A type
// outside 0..7 leaves the record unchanged.
void computeBiquadCoefficients (BiquadCoefficients& record, float frequency, float resonance, float gain, int type) noexcept;
