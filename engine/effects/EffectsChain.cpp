/*
 * Runs chorus, tremolo, delay and reverb in place over the first prepared channels, each block
 * reading their settings from parameter buffers bound once in prepare. prepare must come first: it
 * records the channel count and binds every id's entry and voice 0 copy, and process does nothing
 * while that count is zero. A block that finds every effect idle and the input silent goes to skip
 * instead, which moves only the time-keeping parts. setSwitch routes the stepped on/off and mode
 * ids to the effect that owns them.
 */
#include "engine/effects/EffectsChain.h"

#include <algorithm>

EffectsChain::EffectsChain (ParameterBufferList* list, RandomSource& random)
    : bufferList (list),
      chorus (std::make_unique<SimpleChorus> (random)),
      tremolo (std::make_unique<SimpleTremolo> (random)),
      delay (std::make_unique<SimpleDelay>()),
      reverb (std::make_unique<SimpleReverb>())
{
}

void EffectsChain::prepare (int newNumChannels, double sampleRate)
{
    // A negative count clamps to 0, which keeps process from running.
    numChannels = (std::uint64_t) std::max (newNumChannels, 0);
    // Ids without an entry, or every id when the list is null, keep an empty slot, which slot()
    // reads as the constant 0.
    for (int id = 0; id < FmParameterId::count; ++id)
        if (bufferList != nullptr && bufferList->hasEntry (id))
        {
            const auto* entry = bufferList->entries[(std::size_t) id].get();
            boundSlots[(std::size_t) id] = { entry, ParameterBufferList::copyRecord (*entry, 0) };
        }
    chorus->prepare (newNumChannels, sampleRate);
    tremolo->prepare (newNumChannels, sampleRate);
    delay->prepare (newNumChannels, sampleRate);
    reverb->prepare (newNumChannels, sampleRate);
}

void EffectsChain::reset()
{
    chorus->reset();
    tremolo->reset();
    delay->reset();
    reverb->reset();
}

void EffectsChain::setBpm (double bpm)
{
    // Only the delay keeps tempo; the chain stores no bpm of its own.
    delay->setTempo ((float) bpm);
}

void EffectsChain::setSwitch (int id, float value)
{
    switch (id)
    {
        case SimpleChorus::stateId: chorus->setDiscreteParameter (id, value); break;
        case SimpleTremolo::stateId: tremolo->setDiscreteParameter (id, value); break;
        // Three delay ids share one handler; any other id falls to default and changes nothing.
        case SimpleDelay::stateId:
        case SimpleDelay::pingPongId:
        case SimpleDelay::syncModeId: delay->setDiscreteParameter (id, value); break;
        case SimpleReverb::stateId: reverb->setDiscreteParameter (id, value); break;
        default: break;
    }
}

void EffectsChain::skip (std::uint64_t numSamples)
{
    // The delay gets no call here; chorus and tremolo advance by count at their rate, and the
    // reverb is handed only its length.
    const auto count = (std::size_t) numSamples;
    chorus->skip (count, slot<Ids::chorusRate>());
    tremolo->skip (count, slot<Ids::tremoloRate>());
    reverb->skip (slot<Ids::reverbLength>());
}

bool EffectsChain::isIdle() const noexcept
{
    return chorus->isIdle() && tremolo->isIdle() && delay->isIdle() && reverb->isIdle();
}

void EffectsChain::process (std::span<float* const> channels, std::uint64_t numSamples)
{
    // Before prepare the lines have no memory yet: nothing may run.
    if (numChannels == 0)
        return;

    const auto count = (std::size_t) numSamples;
    // Prepared for 2 channels, a list of 4 runs on its first 2, and a list of 1 on that one only.
    const auto active = channels.first ((std::size_t) std::min<std::uint64_t> (numChannels, channels.size()));

    // Every effect asleep or cleared and still nothing coming in: the chain sleeps as a whole,
    // and only what must keep time moves on.
    if (isIdle() && EffectSleep::isSilent (active, count))
    {
        // Nothing is written to the channels, so the silent input passes through unchanged.
        skip (numSamples);
        return;
    }

    // Filled by name, wherever in its record a field stands; one left out stops the build.
    const SimpleChorusParameters chorusSettings { .time = slot<Ids::chorusTime>(),
                                                  .rate = slot<Ids::chorusRate>(),
                                                  .feedback = slot<Ids::chorusFeedback>(),
                                                  .depth = slot<Ids::chorusDepth>(),
                                                  .mix = slot<Ids::chorusMix>() };
    const SimpleTremoloParameters tremoloSettings { .rate = slot<Ids::tremoloRate>(), .amount = slot<Ids::tremoloAmount>() };
    const SimpleDelayParameters delaySettings { .feedback = slot<Ids::delayFeedback>(),
                                                .mix = slot<Ids::delayMix>(),
                                                .syncTime = slot<Ids::delaySyncTime>(),
                                                .freeTime = slot<Ids::delayFreeTime>(),
                                                .lowPass = slot<Ids::delayLowPass>(),
                                                .highPass = slot<Ids::delayHighPass>(),
                                                .stereo = slot<Ids::delayStereo>() };
    const SimpleReverbParameters reverbSettings { .preDelay = slot<Ids::reverbPreDelay>(),
                                                  .lowCut = slot<Ids::reverbLowCut>(),
                                                  .length = slot<Ids::reverbLength>(),
                                                  .mix = slot<Ids::reverbMix>(),
                                                  .colour = slot<Ids::reverbColor>() };

    // Each effect keeps its own state per channel, so running one effect over both channels
    // before the next sounds the same as running the chain channel by channel.
    chorus->processChannels (active, count, chorusSettings);
    // Order matters: each effect takes the previous one's output from the same buffers.
    tremolo->processChannels (active, count, tremoloSettings);
    delay->processChannels (active, count, delaySettings);
    reverb->processChannels (active, count, reverbSettings);
}
