#include "engine/effects/SimpleDelay.h"

#include "engine/effects/EffectHelpers.h"

#include "engine/blocks/BlockOperations.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float loopResonance = -3.0f;

    // One ping-pong step in one pass: channel 0 hears lineA at weight w = (stereo + 1) / 2 and
    // lineB for the rest (channel 1 the other way round); both taps are then scaled by the
    // feedback, and lineA's next input is the dry input plus lineB's fed-back tap. No two
    // buffers overlap.
    void crossTaps (float* __restrict a, float* __restrict b, bool nearIsA, const float* __restrict stereo,
                    const float* __restrict feedback, const float* __restrict in, float* __restrict out,
                    float* __restrict toWrite, std::size_t count) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const float w = (stereo[i] + 1.0f) * 0.5f;
            const float near = nearIsA ? a[i] : b[i];
            const float far = nearIsA ? b[i] : a[i];
            out[i] = (near - far) * w + far;
            a[i] *= feedback[i];
            b[i] *= feedback[i];
            toWrite[i] = in[i] + b[i];
        }
    }
}

void SimpleDelay::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    lineA.prepare (newNumChannels, newSampleRate);
    lineB.prepare (newNumChannels, newSampleRate);
    dryWet.prepare (newNumChannels, newSampleRate);
    dryWet.fullLevelAtCentre = true;
    dryWet.curvedGains = false;
    lowPass.prepare (newNumChannels, newSampleRate);
    highPass.prepare (newNumChannels, newSampleRate);
    lowPass.maxBlockSize = 1024;
    highPass.maxBlockSize = 1024;
}

void SimpleDelay::reset()
{
    lineA.reset();
    lineB.reset();
    lowPass.reset();
    highPass.reset();
}

void SimpleDelay::setDiscreteParameter (int id, float value) noexcept
{
    const bool on = switchIsOn (value);
    if (id == stateId)
        enabled = on;
    else if (id == pingPongId)
        pingPong = on;
    else if (id == syncModeId)
        synced = on;
}

void SimpleDelay::processChannels (std::span<float* const> channels, std::size_t count, const SimpleDelayParameters& parameters)
{
    const auto used = preparedChannels (channels, numChannels);
    // lineB counts even with ping-pong off: it keeps its echoes for when ping-pong returns.
    const bool holdsSound = ! (lineA.holdsSilence (EffectSleep::settleSamples) && lineB.holdsSilence (EffectSleep::settleSamples));
    if (enabled && lineA.isPrepared() && sleep.sleepsThrough (used, count, holdsSound))
        return;

    for (std::size_t c = 0; c < used.size(); ++c)
        process (used[c], count, c, parameters);
}

bool SimpleDelay::isIdle() const noexcept
{
    return enabled ? sleep.isAsleep() : ! previousEnabled;
}

void SimpleDelay::filterLoop (float* block, std::size_t count, std::size_t channel, const BlockParameter& highPassFrequency,
                              const BlockParameter& lowPassFrequency)
{
    BiquadFilterParameters settings;
    settings.resonance.setConstant (loopResonance);
    settings.gain.setConstant (0.0f);

    settings.frequency = highPassFrequency;
    highPass.process (block, count, channel, settings);
    settings.frequency = lowPassFrequency;
    lowPass.process (block, count, channel, settings);
}

void SimpleDelay::process (float* data, std::size_t count, std::size_t channel, const SimpleDelayParameters& parameters)
{
    if (! followSwitch (*this, enabled, previousEnabled) || ! lineA.isPrepared())
        return;

    const int n = (int) count;
    const float* feedback = slotSamples (parameters.feedback, constantSlots[0].get(), count);
    const float* mix = slotSamples (parameters.mix, constantSlots[1].get(), count);
    const float* syncTime = slotSamples (parameters.syncTime, constantSlots[2].get(), count);
    const float* freeTime = slotSamples (parameters.freeTime, constantSlots[3].get(), count);
    const float* stereo = slotSamples (parameters.stereo, constantSlots[4].get(), count);

    // Delay times in seconds: a whole note lasts four beats.
    if (synced)
        VectorKit::multiplyConstant (delayTime.get(), syncTime, (float) (60.0 / (double) tempo * 4.0), n);
    else
        VectorKit::multiplyConstant (delayTime.get(), freeTime, 0.001f, n);

    // Without ping-pong the loop filters hold the block's first frequencies for every chunk.
    const BlockParameter fixedHighPass { parameters.highPass.at (0), nullptr, false };
    const BlockParameter fixedLowPass { parameters.lowPass.at (0), nullptr, false };

    const std::size_t chunkLength = std::max<std::size_t> (1, std::min<std::size_t> (maxBlockSize, count));
    for (std::size_t offset = 0; offset < count; offset += chunkLength)
    {
        const std::size_t m = std::min (chunkLength, count - offset);
        const int mi = (int) m;
        const float* times = delayTime.get() + offset;
        const float* in = data + offset;
        float* a = lineAOutput.get() + offset;
        float* x = toWrite.get() + offset;
        float* out = wet.get() + offset;

        lineA.readDelayed (times, a, channel, m);

        if (pingPong)
        {
            float* b = lineBOutput.get() + offset;
            lineB.readDelayed (times, b, channel, m);

            crossTaps (a, b, channel == 0, stereo + offset, feedback + offset, in, out, x, m);
            filterLoop (x, m, channel, slotFrom (parameters.highPass, offset), slotFrom (parameters.lowPass, offset));
            lineA.writeBlock (x, m, channel);
            lineB.writeBlock (a, m, channel);
        }
        else
        {
            VectorKit::copy (out, a, mi);
            multiplyAdd (a, feedback + offset, in, x, m);
            filterLoop (x, m, channel, fixedHighPass, fixedLowPass);
            lineA.writeBlock (x, m, channel);
        }
    }

    dryWet.process (data, wet.get(), data, count, mix);
}
