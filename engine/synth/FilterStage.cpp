#include "engine/synth/FilterStage.h"

#include "engine/core/EngineLimits.h"
#include "engine/vector/VectorKit.h"

#include <cmath>

FilterStage::FilterStage()
{
    mainFilter.sections = 2;
}

void FilterStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    channelCount = 1;
    mainFilter.prepare (1, newSampleRate);
    smoother.prepare (1, newSampleRate);
    smoother.maxBlockSize = EngineLimits::maxBlockSize;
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
    BiquadFilterParameters main;
    if (prepareMainFilter (n, settings, main))
        mainFilter.process (signal, n, 0, main);
}

bool FilterStage::prepareMainFilter (std::size_t n, const Settings& settings, BiquadFilterParameters& main)
{
    if (! enabled || settings.cutoff == nullptr)
        return false;

    const int count = (int) n;
    float* work = cutoff.get();
    VectorKit::add (work, settings.cutoff, modulation.get(), count);

    // Readers of the voice's cutoff buffer (the published display value) see the modulated cutoff.
    VectorKit::copy (settings.cutoff, work, count);

    BiquadFilterParameters smoothing;
    smoothing.frequency.setConstant (100.0f);
    smoothing.resonance.setConstant (-3.0f);
    smoothing.gain.setConstant (0.0f);
    smoother.process (work, n, 0, smoothing);

    VectorKit::clamp (work, work, bottomNote, topNote (sampleRate), count);
    VectorKit::multiplyConstant (work, work, 0.0577622652f, count);
    VectorKit::exp (work, work, count);
    VectorKit::multiplyConstant (work, work, 8.17579937f, count);

    main.frequency.setBuffer (work);
    if (settings.resonance != nullptr)
        main.resonance.setBuffer (settings.resonance);
    else
        main.resonance.setConstant (0.0f);
    main.gain.setConstant (0.0f);
    return true;
}
