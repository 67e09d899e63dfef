#pragma once

#include "engine/effects/SimpleChorus.h"
#include "engine/effects/SimpleDelay.h"
#include "engine/effects/SimpleReverb.h"
#include "engine/effects/SimpleTremolo.h"

#include "engine/core/FmParameterIds.h"
#include "engine/core/ParameterBufferList.h"
#include "engine/core/RandomSource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

// The effects after the voice sum, always in the order chorus, tremolo, delay, reverb.
//
// Every render call it reads the effects' settings from the kernel's parameter buffers (a
// parameter without a rendered buffer reaches its effect as the constant 0). The effects are
// switched by their stepped on/off parameters through setSwitch. Nothing runs before prepare.
// All calls happen on the audio thread, or while it is not rendering.
class EffectsChain
{
public:
    // Parameter ids read by the chain.
    struct Ids
    {
        static constexpr int chorusTime = FmParameterId::ChorusTime, chorusRate = FmParameterId::ChorusRate,
                             chorusFeedback = FmParameterId::ChorusFeedback, chorusDepth = FmParameterId::ChorusDepth,
                             chorusMix = FmParameterId::ChorusMix;
        static constexpr int tremoloRate = FmParameterId::TremoloRate, tremoloAmount = FmParameterId::TremoloAmount;
        static constexpr int delayLowPass = FmParameterId::DelayLowPass, delayHighPass = FmParameterId::DelayHighPass,
                             delayStereo = FmParameterId::DelayStereo, delayFreeTime = FmParameterId::DelayFreeTime,
                             delaySyncTime = FmParameterId::DelaySyncTime, delayFeedback = FmParameterId::DelayFeedback,
                             delayMix = FmParameterId::DelayMix;
        static constexpr int reverbPreDelay = FmParameterId::ReverbPreDelay, reverbLowCut = FmParameterId::ReverbLowCut,
                             reverbLength = FmParameterId::ReverbLength, reverbColor = FmParameterId::ReverbColor,
                             reverbMix = FmParameterId::ReverbMix;
    };

    // The LFOs of chorus and tremolo take their random source from the kernel.
    EffectsChain (ParameterBufferList* bufferList, RandomSource& random);

    void prepare (int numChannels, double sampleRate);
    void reset();
    void setBpm (double bpm);
    // "ChorusState", "TremoloState", "DelayState", "DelayPingPong", "DelaySyncMode" and
    // "ReverbState"; other ids change nothing.
    void setSwitch (int id, float value);

    // Processes the first prepared-count channels of the list in place; numSamples <= EngineLimits::maxBlockSize.
    // Effects whose input and memory are silent sleep, and so does the chain when all of them do.
    void process (std::span<float* const> channels, std::uint64_t numSamples);
    // True while a block of silence would change nothing: every effect asleep or cleared.
    bool isIdle() const noexcept;
    // A block of silence while idle: only what keeps time moves on (the LFOs, the reverb's
    // loop gain).
    void skip (std::uint64_t numSamples);

    SimpleChorus& getChorus() noexcept { return *chorus; }
    SimpleTremolo& getTremolo() noexcept { return *tremolo; }
    SimpleDelay& getDelay() noexcept { return *delay; }
    SimpleReverb& getReverb() noexcept { return *reverb; }

private:
    // A parameter's entry in the buffer list and voice 0's copy record in it, looked up once in
    // prepare for every id of the table: the kernel adds every entry and copy before it prepares,
    // and they stay where they are.
    struct BoundSlot
    {
        const ParameterBuffers* entry = nullptr;
        const ParameterVoiceCopy* copy = nullptr;
    };

    // Every id of the table has its slot, so whatever the effects read is bound without a list
    // of its own; an id outside the table does not compile. Read only, so no copy is taken; a
    // buffer published as holding spares the effects their scans. Inline: the chain reads every
    // one of its parameters each block.
    template <int id>
    BlockParameter slot() const noexcept
    {
        static_assert (id >= 0 && id < FmParameterId::count, "not a parameter id");
        const BoundSlot& bound = boundSlots[(std::size_t) id];
        if (bound.entry == nullptr)
            return {};
        bool holds = false;
        const float* buffer = ParameterBufferList::readBuffer (*bound.entry, bound.copy, holds);
        return BlockParameter { 0.0f, buffer, buffer != nullptr, buffer != nullptr && holds };
    }

    ParameterBufferList* bufferList;
    std::array<BoundSlot, FmParameterId::count> boundSlots {};
    std::uint64_t numChannels = 0;
    std::unique_ptr<SimpleChorus> chorus;
    std::unique_ptr<SimpleTremolo> tremolo;
    std::unique_ptr<SimpleDelay> delay;
    std::unique_ptr<SimpleReverb> reverb;
};
