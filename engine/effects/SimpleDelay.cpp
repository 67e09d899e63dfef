#include "engine/effects/SimpleDelay.h"

#include "engine/effects/EffectHelpers.h"
#include "engine/effects/StereoBiquad.h"

#include "engine/blocks/BlockOperations.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float loopResonance = -3.0f;
    // A moving loop-filter frequency is taken at the start of every chunk of this many samples.
    constexpr std::size_t movingFilterChunk = 64;

    bool moves (const BlockParameter& parameter, std::size_t count) noexcept
    {
        return parameter.useBuffer && parameter.buffer != nullptr && ! parameter.holds && ! VectorKernels::allEqual (parameter.buffer, count);
    }
}

void SimpleDelay::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    lineA.prepare (newNumChannels, newSampleRate);
    lineB.prepare (newNumChannels, newSampleRate);
    // Chunks as long as the lines allow: each costs two reads, a filter pass and a write.
    maxBlockSize = std::min (lineA.longestChunk(), lineB.longestChunk());
    dryWet.prepare (newNumChannels, newSampleRate);
    dryWet.fullLevelAtCentre = true;
    dryWet.curvedGains = false;
    lowPass.prepare (newNumChannels, newSampleRate);
    highPass.prepare (newNumChannels, newSampleRate);
    lowPass.maxBlockSize = 1024;
    highPass.maxBlockSize = 1024;
    loopFilterLanes = StereoBiquad::inTurnLanesFor (FmLaneKernel::InstructionSet::avx512);
    passes = EffectPasses::forSet (FmLaneKernel::InstructionSet::avx512);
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

    if (! followSwitch (*this, enabled, previousEnabled) || ! lineA.isPrepared())
        return;
    for (std::size_t first = 0; first < used.size(); first += 2)
        render (used.subspan (first, std::min<std::size_t> (2, used.size() - first)), count, first, parameters);
}

bool SimpleDelay::isIdle() const noexcept
{
    return enabled ? sleep.isAsleep() : ! previousEnabled;
}

void SimpleDelay::filterLoop (std::span<float* const> blocks, std::size_t count, std::size_t firstChannel,
                              const BlockParameter& highPassFrequency, const BlockParameter& lowPassFrequency)
{
    BiquadFilterParameters highPassSettings, lowPassSettings;
    for (auto* settings : { &highPassSettings, &lowPassSettings })
    {
        settings->resonance.setConstant (loopResonance);
        settings->gain.setConstant (0.0f);
    }
    highPassSettings.frequency = highPassFrequency;
    lowPassSettings.frequency = lowPassFrequency;
    StereoBiquad::processInTurn (highPass, highPassSettings, lowPass, lowPassSettings, blocks, count, firstChannel, loopFilterLanes);
}

void SimpleDelay::process (float* data, std::size_t count, std::size_t channel, const SimpleDelayParameters& parameters)
{
    if (followSwitch (*this, enabled, previousEnabled) && lineA.isPrepared())
        render (std::span<float* const> (&data, 1), count, channel, parameters);
}

void SimpleDelay::render (std::span<float* const> channels, std::size_t count, std::size_t firstChannel,
                          const SimpleDelayParameters& parameters)
{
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

    // Both channels chunk by chunk, so that their loop filters run side by side.
    const bool filtersMove = pingPong && (moves (parameters.highPass, count) || moves (parameters.lowPass, count));
    const std::size_t longest = std::min ({ (std::size_t) maxBlockSize, lineA.longestChunk(), lineB.longestChunk(),
                                            filtersMove ? movingFilterChunk : count });
    const std::size_t chunkLength = std::max<std::size_t> (1, std::min (longest, count));
    // A delay time that holds for the call (the usual case) is checked once for all four reads,
    // without a scan where its slot holds by construction.
    const bool timeHolds = count > 0 && (slotHolds (synced ? parameters.syncTime : parameters.freeTime) || VectorKernels::allEqual (delayTime.get(), count));
    // A held read may leave its block in the ring: it is read from there before either line is
    // written (the reads lie at least a chunk behind the writes).
    const auto read = [timeHolds] (DelayLine& line, const float* times, float* spare, std::size_t channel, std::size_t m) {
        if (timeHolds)
            return line.readHeld (times[0], spare, channel, m);
        line.readDelayed (times, spare, channel, m);
        return static_cast<const float*> (spare);
    };
    // A mix that holds for the call is blended in the pass that feeds the lines.
    float dryGain = 0.0f, wetGain = 0.0f;
    const bool mixHolds = heldMixGains (dryWet, parameters.mix, mix, count, dryGain, wetGain);
    for (std::size_t offset = 0; offset < count; offset += chunkLength)
    {
        const std::size_t m = std::min (chunkLength, count - offset);
        const float* times = delayTime.get() + offset;
        // What goes back into each line is rendered in its ring where the stretch does not wrap
        // (each channel's rings are read before its blocks are rendered).
        float* written[2] {};
        bool writtenInRing[2] {};
        float* fedBack[2] {};
        bool fedBackInRing[2] {};
        for (std::size_t c = 0; c < channels.size(); ++c)
        {
            written[c] = lineA.nextWrite (m, firstChannel + c);
            writtenInRing[c] = written[c] != nullptr;
            if (! writtenInRing[c])
                written[c] = toWrite[c].get() + offset;
            if (pingPong)
            {
                fedBack[c] = lineB.nextWrite (m, firstChannel + c);
                fedBackInRing[c] = fedBack[c] != nullptr;
                if (! fedBackInRing[c])
                    fedBack[c] = lineBInput[c].get() + offset;
            }
        }
        const auto blocks = std::span<float* const> (written, channels.size());

        for (std::size_t c = 0; c < channels.size(); ++c)
        {
            const std::size_t channel = firstChannel + c;
            float* in = channels[c] + offset;
            float* out = wet[c].get() + offset;
            const float* a = read (lineA, times, lineAOutput[c].get() + offset, channel, m);

            if (pingPong)
            {
                const float* b = read (lineB, times, lineBOutput[c].get() + offset, channel, m);
                (mixHolds ? passes.pingPongBlended : passes.pingPong) (
                    { a, b, fedBack[c], channel == 0, stereo + offset, feedback + offset, in, out, written[c], m, dryGain, wetGain });
            }
            else if (mixHolds)
                passes.feedAndBlend (a, feedback + offset, in, written[c], m, dryGain, wetGain);
            else
            {
                VectorKit::copy (out, a, (int) m);
                multiplyAdd (a, feedback + offset, in, written[c], m);
            }
        }

        if (pingPong)
            filterLoop (blocks, m, firstChannel, slotFrom (parameters.highPass, offset), slotFrom (parameters.lowPass, offset));
        else
            filterLoop (blocks, m, firstChannel, fixedHighPass, fixedLowPass);

        for (std::size_t c = 0; c < channels.size(); ++c)
        {
            if (writtenInRing[c])
                lineA.finishWrite (m, firstChannel + c);
            else
                lineA.writeBlock (written[c], m, firstChannel + c);
            if (pingPong && fedBackInRing[c])
                lineB.finishWrite (m, firstChannel + c);
            else if (pingPong)
                lineB.writeBlock (fedBack[c], m, firstChannel + c);
        }
    }

    if (! mixHolds)
        for (std::size_t c = 0; c < channels.size(); ++c)
            dryWet.process (channels[c], wet[c].get(), channels[c], count, mix);

    // The next block's taps lie far back in the rings, long out of the caches: they are fetched
    // now, while the rest of the chain runs, at the delay this block ended on.
    if (count > 0)
        for (std::size_t c = 0; c < channels.size(); ++c)
        {
            lineA.prefetchHeld (delayTime.get()[count - 1], firstChannel + c, count);
            if (pingPong)
                lineB.prefetchHeld (delayTime.get()[count - 1], firstChannel + c, count);
        }
}
