#include "engine/synth/FilterStage.h"

#include "engine/blocks/BiquadCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double pi = 3.141592653589793;
    constexpr std::size_t blockSize = 256;
    constexpr std::size_t length = 94 * blockSize; // half a second
    constexpr float resonance = 6.0f;

    // A bright test signal: a sawtooth at 220 Hz.
    std::vector<float> sawtooth()
    {
        std::vector<float> x (length);
        for (std::size_t i = 0; i < length; ++i)
        {
            const double phase = std::fmod (220.0 * (double) i / sampleRate, 1.0);
            x[i] = (float) (phase - 0.5);
        }
        return x;
    }

    // The stage over the signal in blocks, its cutoff note 84 plus `modulation` (semitones).
    std::vector<float> renderStage (const std::vector<float>& input, const std::vector<float>& modulation)
    {
        FilterStage stage;
        stage.prepare (sampleRate);
        stage.useSections (2, true);
        std::vector<float> out = input, cutoff (blockSize), resonances (blockSize, resonance);
        for (std::size_t start = 0; start < length; start += blockSize)
        {
            std::fill (cutoff.begin(), cutoff.end(), 84.0f);
            std::copy_n (modulation.begin() + (long) start, blockSize, stage.modulation.get());
            FilterStage::Settings settings;
            settings.cutoff = cutoff.data();
            settings.resonance = resonances.data();
            stage.process (out.data() + start, blockSize, settings);
        }
        return out;
    }

    // The same filter with its taps worked out afresh on every sample, in double precision.
    std::vector<double> renderReference (const std::vector<float>& input, const std::vector<float>& modulation)
    {
        // The stage's own cutoff smoothing, as it runs it.
        BiquadFilter smoother { BiquadType::lowPass, 1 };
        smoother.prepare (1, sampleRate);
        smoother.maxBlockSize = blockSize;
        BiquadFilterParameters smoothing;
        smoothing.frequency.setConstant (100.0f);
        smoothing.resonance.setConstant (-3.0f);
        smoothing.gain.setConstant (0.0f);
        std::vector<float> notes (length);
        for (std::size_t i = 0; i < length; ++i)
            notes[i] = 84.0f + modulation[i];
        for (std::size_t start = 0; start < length; start += blockSize)
            smoother.process (notes.data() + start, blockSize, 0, smoothing);

        const double top = FilterStage::topNote (sampleRate);
        std::vector<double> out (input.begin(), input.end());
        double state[2][2] {};
        BiquadCoefficients taps;
        taps.sampleRate = (float) sampleRate;
        for (std::size_t i = 0; i < length; ++i)
        {
            const double note = std::clamp ((double) notes[i], (double) FilterStage::bottomNote, top);
            computeBiquadCoefficients (taps, (float) (8.17579937 * std::exp (0.0577622652 * note)), resonance, 0.0f,
                                       BiquadType::lowPass);
            for (auto& s : state)
            {
                const double x = out[i];
                const double y = taps.b0 * x + s[0];
                s[0] = taps.b1 * x - taps.a1 * y + s[1];
                s[1] = taps.b2 * x - taps.a2 * y;
                out[i] = y;
            }
        }
        return out;
    }

    // The level of the difference relative to the reference, in dB.
    double differenceDb (const std::vector<float>& actual, const std::vector<double>& reference)
    {
        double difference = 0.0, level = 0.0;
        for (std::size_t i = 0; i < length; ++i)
        {
            difference += (actual[i] - reference[i]) * (actual[i] - reference[i]);
            level += reference[i] * reference[i];
        }
        return 10.0 * std::log10 (difference / level);
    }
}

// The filter's taps move in straight lines between knots 16 samples apart: a cutoff swept fast and
// wide (an LFO at full depth, an envelope snapping down) sounds as with taps worked out on every
// sample, the difference far below hearing and free of a zipper at the knot rate.
TEST (FilterStage, FastSweepMatchesTapsWorkedOutOnEverySample)
{
    struct Sweep
    {
        const char* name;
        std::function<double (double)> semitones; // of the time in seconds
    };
    const Sweep sweeps[] = {
        { "LFO at 8 Hz, +-36 semitones", [] (double t) { return 36.0 * std::sin (2.0 * pi * 8.0 * t); } },
        { "envelope from +48 semitones, 20 ms", [] (double t) { return 48.0 * std::exp (-t / 0.02) - 24.0; } },
        { "steps of 24 semitones every 100 ms", [] (double t) { return std::fmod (t, 0.2) < 0.1 ? 12.0 : -12.0; } },
    };

    const auto input = sawtooth();
    for (const auto& sweep : sweeps)
    {
        std::vector<float> modulation (length);
        for (std::size_t i = 0; i < length; ++i)
            modulation[i] = (float) sweep.semitones ((double) i / sampleRate);

        const double db = differenceDb (renderStage (input, modulation), renderReference (input, modulation));
        RecordProperty (sweep.name, std::to_string (db));
        EXPECT_LT (db, -80.0) << sweep.name;
    }
}
