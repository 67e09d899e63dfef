#pragma once

#include "engine/effects/SimpleChorus.h"
#include "engine/effects/SimpleDelay.h"
#include "engine/effects/SimpleReverb.h"
#include "engine/effects/SimpleTremolo.h"

#include "engine/core/ParameterBufferList.h"
#include "engine/core/RandomSource.h"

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
        static constexpr int chorusTime = 159, chorusRate = 160, chorusFeedback = 161, chorusDepth = 162, chorusMix = 163;
        static constexpr int tremoloRate = 165, tremoloAmount = 166;
        static constexpr int delayLowPass = 170, delayHighPass = 171, delayStereo = 172, delayFreeTime = 173,
                             delaySyncTime = 174, delayFeedback = 175, delayMix = 176;
        static constexpr int reverbPreDelay = 178, reverbLowCut = 179, reverbLength = 180, reverbColor = 181,
                             reverbMix = 182;
    };

    // The LFOs of chorus and tremolo take their random source from the kernel.
    EffectsChain (ParameterBufferList* bufferList, RandomSource& random);

    void prepare (int numChannels, double sampleRate);
    void reset();
    void setBpm (double bpm);
    // "ChorusState", "TremoloState", "DelayState", "DelayPingPong", "DelaySyncMode" and
    // "ReverbState"; other ids change nothing.
    void setSwitch (int id, float value);

    // Processes the first prepared-count channels of the list in place; numSamples <= 4096.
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
    BlockParameter slotFor (int id) const noexcept;

    ParameterBufferList* bufferList;
    std::uint64_t numChannels = 0;
    std::unique_ptr<SimpleChorus> chorus;
    std::unique_ptr<SimpleTremolo> tremolo;
    std::unique_ptr<SimpleDelay> delay;
    std::unique_ptr<SimpleReverb> reverb;
};
