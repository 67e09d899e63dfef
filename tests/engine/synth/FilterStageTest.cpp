#include "engine/synth/FilterStage.h"

#include "engine/core/EngineLimits.h"
#include "engine/core/NoteConversion.h"
#include "engine/modulation/ModulationSlot.h"
#include "engine/parameters/FmParameterList.h"
#include "engine/vector/VectorKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double pi = 3.141592653589793;
    constexpr std::size_t blockSize = EngineLimits::maxBlockSize;
    constexpr std::size_t length = 94 * blockSize; // half a second
    constexpr float cutoffNote = 84.0f;
    constexpr float fullDepth = 100.0f; // percent

    // The sweep's source signal, of the time in seconds.
    using Source = std::function<double (double)>;

    // A bright signal to filter: a sawtooth at 220 Hz.
    std::vector<float> sawtooth()
    {
        std::vector<float> x (length);
        for (std::size_t i = 0; i < length; ++i)
            x[i] = (float) (std::fmod (220.0 * (double) i / sampleRate, 1.0) - 0.5);
        return x;
    }

    // "FilterCutoff" as a modulation slot reaches it in a voice: a buffer kept in note numbers,
    // modulated in Hertz along the cutoff's note curve and limited to its range.
    struct CutoffRouting
    {
        CutoffRouting()
        {
            const Parameter& p = *parameters.findHostParameter ("FilterCutoff");
            destinations.entries.resize (2); // entry 0 is "None"
            auto& entry = destinations.entries[1];
            entry.minimum = p.minimum * p.scale;
            entry.maximum = p.maximum * p.scale;
            entry.depth = (entry.maximum - entry.minimum) * 0.008f;
            entry.modulateAsHz = true;
            entry.fromNormalised = p.fromNormalised;
            entry.toNormalised = p.toNormalised;
        }

        // The cutoff of every sample as the slot works it out, block by block at control rate.
        std::vector<float> slotCutoff (const std::vector<float>& source)
        {
            std::vector<float> cutoff (length, cutoffNote), amount (blockSize, fullDepth), scratch (blockSize);
            const ModulationSlot slot { 1, amount.data() };
            for (std::size_t start = 0; start < length; start += blockSize)
            {
                destinations.entries[1].buffer = cutoff.data() + start;
                slot.apply ((int) blockSize, source.data() + start, scratch.data(), destinations, false, 1.0f);
            }
            return cutoff;
        }

        // The same modulation worked out on every sample in double: the note curve runs straight
        // in note numbers across the cutoff's range, which a full-depth source spans.
        std::vector<float> exactCutoff (const std::vector<float>& source) const
        {
            const double lowest = frequencyToNote (destinations.entries[1].minimum);
            const double highest = frequencyToNote (destinations.entries[1].maximum);
            std::vector<float> cutoff (length);
            for (std::size_t i = 0; i < length; ++i)
            {
                const double note = cutoffNote + (double) source[i] * fullDepth * 0.01 * (highest - lowest);
                cutoff[i] = (float) std::clamp (note, lowest, highest);
            }
            return cutoff;
        }

        FmParameterList parameters;
        ModulationDestinationList destinations;
    };

    // The voice filter (two low-pass sections at 6 dB resonance) over the input in engine blocks.
    std::vector<float> filter (const std::vector<float>& input, const std::vector<float>& cutoff)
    {
        FilterStage stage;
        stage.prepare (sampleRate);
        stage.useSections (2, true);
        std::vector<float> out = input, blockCutoff (blockSize), resonance (blockSize, 6.0f);
        for (std::size_t start = 0; start < length; start += blockSize)
        {
            std::copy_n (cutoff.begin() + (long) start, blockSize, blockCutoff.begin());
            FilterStage::Settings settings;
            settings.cutoff = blockCutoff.data();
            settings.resonance = resonance.data();
            stage.process (out.data() + start, blockSize, settings);
        }
        return out;
    }

    // The level of the difference relative to the reference, in dB.
    double differenceDb (const std::vector<float>& actual, const std::vector<float>& reference)
    {
        double difference = 0.0, level = 0.0;
        for (std::size_t i = 0; i < length; ++i)
        {
            const double d = (double) actual[i] - (double) reference[i];
            difference += d * d;
            level += (double) reference[i] * (double) reference[i];
        }
        return 10.0 * std::log10 (difference / level);
    }
}

// A slot works out a curved destination such as the cutoff at control points and joins them with
// straight lines only where those run within a hair of the exact values: a fast, wide sweep heard
// through the filter sounds as with the modulation worked out exactly on every sample, so the
// control rate adds no zipper. Steps and the clamp's corners stay on their sample.
TEST (FilterStage, SweepFromAControlRateSlotSoundsAsOneWorkedOutOnEverySample)
{
    const double span = frequencyToNote (20000.0f) - frequencyToNote (20.0f);
    const auto semitones = [span] (double value) { return value / span; };
    struct Sweep
    {
        const char* name;
        Source source;
    };
    const Sweep sweeps[] = {
        { "LFO at 8 Hz, +-36 semitones", [=] (double t) { return semitones (36.0) * std::sin (2.0 * pi * 8.0 * t); } },
        { "LFO at 8 Hz across the whole range, clamped", [] (double t) { return std::sin (2.0 * pi * 8.0 * t); } },
        { "envelope snapping down from +48 semitones every 100 ms",
          [=] (double t) { return semitones (48.0) * std::exp (-std::fmod (t, 0.1) / 0.01); } },
        { "steps of 24 semitones every 100 ms",
          [=] (double t) { return semitones (std::fmod (t, 0.2) < 0.1 ? 12.0 : -12.0); } },
    };

    CutoffRouting routing;
    const auto input = sawtooth();
    for (const auto& sweep : sweeps)
    {
        std::vector<float> source (length);
        for (std::size_t i = 0; i < length; ++i)
            source[i] = (float) sweep.source ((double) i / sampleRate);

        const double db = differenceDb (filter (input, routing.slotCutoff (source)), filter (input, routing.exactCutoff (source)));
        RecordProperty (sweep.name, std::to_string (db));
        EXPECT_LT (db, -80.0) << sweep.name;
    }
}

// Owners that run several voices convert every voice's chunk starts to Hz in one pass; a voice
// whose notes sit anywhere in the shared buffer, or that finds no room and converts its own,
// filters exactly as one that runs alone. Cutoffs beyond the audible band are clamped either way.
TEST (FilterStage, ChunkStartsConvertedWithOtherVoicesGiveWhatTheVoiceGivesAlone)
{
    struct Case
    {
        std::size_t n;
        bool resonanceMoves; // else held: the filter takes its settings per chunk only when both move
        std::size_t offset;  // where the voice's notes go among the other voices'
        std::size_t room;
    };
    const Case cases[] = {
        { 256, true, 4, 4 },
        { 256, true, 13, 8 },
        { 200, true, 0, 4 },
        { 7, true, 3, 1 },
        { 256, false, 5, 1 },
        { 256, true, 0, 3 },
    };
    constexpr std::size_t shared = 32;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.n << " samples, notes at " << c.offset << " with room for " << c.room);
        FilterStage alone, together;
        for (auto* stage : { &alone, &together })
        {
            stage->prepare (sampleRate);
            stage->useSections (2, true);
        }
        std::vector<float> resonance (c.n, 3.0f), expected (c.n), actual (c.n), cutoff (c.n);
        for (std::size_t i = 0; i < c.n; ++i)
        {
            cutoff[i] = 100.0f + 0.5f * (float) i; // the smoothed cutoff rises from below the band to past its top
            resonance[i] += 0.01f * (float) i;
            expected[i] = actual[i] = (float) std::sin (0.05 * (double) i);
        }
        FilterStage::Settings settings;
        settings.cutoff = cutoff.data();
        settings.resonance = c.resonanceMoves ? resonance.data() : nullptr;
        alone.process (expected.data(), c.n, settings);

        ASSERT_TRUE (together.beginCutoff (c.n, settings));
        if (const auto smoothing = together.smoothCutoff(); smoothing.filter != nullptr)
            BiquadFilter::processJob (smoothing, c.n);
        alignas (64) std::array<float, shared + VectorKernels::batchSize> notes {};
        std::fill (notes.begin(), notes.end(), 60.0f);
        const auto count = together.chunkStartNotes (notes.data() + c.offset, c.room, c.n, settings);
        const std::size_t starts = c.resonanceMoves ? (c.n + 63) / 64 : 1;
        EXPECT_EQ (count, starts <= c.room ? starts : 0u);
        for (std::size_t k = count; k < shared - c.offset; ++k)
            EXPECT_EQ (notes[c.offset + k], 60.0f) << "written past the voice's notes";
        FilterStage::notesToHz (notes.data(), shared);
        const auto job = together.mainFilterJob (actual.data(), c.n, settings, count > 0 ? notes.data() + c.offset : nullptr);
        job.filter->process (job.data, c.n, 0, job.parameters);
        for (std::size_t i = 0; i < c.n; ++i)
            ASSERT_EQ (actual[i], expected[i]) << "sample " << i;
    }
}
