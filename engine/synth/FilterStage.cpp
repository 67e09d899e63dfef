#include "engine/synth/FilterStage.h"

#include "engine/core/EngineLimits.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The cutoff smoother: a gentle low-pass that takes the zipper out of stepped modulation.
    constexpr float smoothingFrequency = 100.0f; // Hz
    constexpr float smoothingResonance = -3.0f;  // dB
}

FilterStage::FilterStage()
{
    mainFilter.sections = 2;
}

void FilterStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    highestNote = topNote (newSampleRate);
    channelCount = 1;
    mainFilter.prepare (1, newSampleRate);
    smoother.prepare (1, newSampleRate);
    smoother.maxBlockSize = EngineLimits::maxBlockSize;
    sparseSmoother.prepare (smoother.tapsFor (smoothingFrequency, smoothingResonance, 0.0f), EngineLimits::maxBlockSize);
    envelope.prepare (1, newSampleRate);
}

void FilterStage::reset()
{
    mainFilter.reset();
    smoother.reset();
    envelope.reset();
}

void FilterStage::switchOn (bool on) noexcept
{
    if (on)
        mainFilter.reset();
    enabled = on;
}

void FilterStage::setType (int type) noexcept
{
    mainFilter.type = type;
    mainFilter.reset();
}

void FilterStage::useSections (int count, bool clearSecond) noexcept
{
    if (clearSecond)
        mainFilter.clearSections (1);
    mainFilter.sections = count;
}

float FilterStage::topNote (double rate) noexcept
{
    const double nyquistShare = rate * 0.5 * 0.97;
    if (! (rate * 0.485 > 0.0))
        return -1500.0f;
    return 17.31234f * std::log (0.1223122f * (float) nyquistShare);
}

void FilterStage::process (float* signal, std::size_t n, const Settings& settings)
{
    if (! beginCutoff (n, settings))
        return;
    // The main filter's settings read the smoothed cutoff: the smoother runs first.
    if (const auto smoothing = smoothCutoff(); smoothing.filter != nullptr)
        BiquadFilter::processJob (smoothing, n);
    const auto main = mainFilterJob (signal, n, settings);
    mainFilter.process (signal, n, 0, main.parameters);
}

bool FilterStage::beginCutoff (std::size_t n, const Settings& settings)
{
    if (! enabled || settings.cutoff == nullptr)
        return false;

    // The smoother sums the cutoff and its modulation as it reads them, and the main filter
    // reads its outputs only where its chunks start.
    smootherSource = settings.cutoff;
    smootherKeeps = mainFilter.chunkLength (mainParameters (settings), n);
    smootherLength = n;
    return true;
}

BiquadFilter::Job FilterStage::smoothCutoff() noexcept
{
    if (smootherKeeps > 1 && smootherKeeps <= sparseSmoother.longest())
    {
        sparseSmoother.process (cutoff.get(), smootherSource, modulation.get(), smootherLength, smootherKeeps,
                                smoother.sectionState (0, 0));
        return {};
    }
    BiquadFilterParameters smoothing;
    smoothing.frequency.setConstant (smoothingFrequency);
    smoothing.resonance.setConstant (smoothingResonance);
    smoothing.gain.setConstant (0.0f);
    return { &smoother, cutoff.get(), smoothing, smootherSource, modulation.get(), smootherKeeps };
}

BiquadFilterParameters FilterStage::mainParameters (const Settings& settings) noexcept
{
    BiquadFilterParameters main;
    main.frequency.setBuffer (cutoff.get());
    if (settings.resonance != nullptr)
        main.resonance.setBuffer (settings.resonance);
    else
        main.resonance.setConstant (0.0f);
    main.gain.setConstant (0.0f);
    return main;
}

BiquadFilter::Job FilterStage::mainFilterJob (float* signal, std::size_t n, const Settings& settings, const float* hz) noexcept
{
    // The displayed voice hands its modulated cutoff back, once the smoother (which may read it
    // from the same buffer) is done with it.
    if (settings.shownCutoff != nullptr)
        VectorKit::add (settings.shownCutoff, settings.cutoff, modulation.get(), (int) n);

    float* work = cutoff.get();
    const auto main = mainParameters (settings);

    // The main filter reads its frequency where a chunk starts, and nowhere else: only there
    // does the smoothed note become Hz, a batch of chunks at a time.
    constexpr std::size_t batchSize = VectorKernels::batchSize;
    const auto chunk = mainFilter.chunkLength (main, n);
    if (hz != nullptr)
    {
        for (std::size_t start = 0, k = 0; start < n; start += chunk, ++k)
            work[start] = hz[k];
        return { &mainFilter, signal, main };
    }
    for (std::size_t first = 0; first < n; first += chunk * batchSize)
    {
        alignas (64) float notes[batchSize] {};
        std::size_t count = 0;
        for (std::size_t start = first; start < n && count < batchSize; start += chunk)
            notes[count++] = audibleNote (work[start]);
        notesToHz (notes, count);
        for (std::size_t k = 0; k < count; ++k)
            work[first + k * chunk] = notes[k];
    }
    return { &mainFilter, signal, main };
}

std::size_t FilterStage::chunkStartNotes (float* notes, std::size_t capacity, std::size_t n, const Settings& settings) noexcept
{
    const auto chunk = mainFilter.chunkLength (mainParameters (settings), n);
    if ((n + chunk - 1) / chunk > capacity)
        return 0;
    const float* work = cutoff.get();
    std::size_t count = 0;
    for (std::size_t start = 0; start < n; start += chunk)
        notes[count++] = audibleNote (work[start]);
    return count;
}

void FilterStage::notesToHz (float* notes, std::size_t count) noexcept
{
    using VectorKernels::Batch;
    for (std::size_t k = 0; k < count; k += VectorKernels::batchSize)
        (xsimd::exp (Batch::load_aligned (notes + k) * 0.0577622652f) * 8.17579937f).store_aligned (notes + k);
}
