#pragma once

#include "engine/blocks/BiquadCoefficients.h"
#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/FmLanes.h"
#include "engine/blocks/ProcessBlock.h"

#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct BiquadFilterParameters
{
    BlockParameter frequency; // Hz
    BlockParameter resonance; // dB: Q = 10^(resonance / 20); the shelves' gain
    BlockParameter gain;      // dB, peak type only
};

// A cascade of second-order sections per channel, all sharing one set of coefficients.
//
// Coefficients are recomputed inside process only, at most once per chunk and only when the
// type or a setting changed. When both frequency and resonance arrive per sample the call is
// cut into chunks of maxBlockSize samples, each using the settings at its first sample;
// otherwise the whole call uses the settings at its first sample. Each section keeps its two
// delay values across chunks, calls and coefficient changes; reset and prepare clear them.
class BiquadFilter : public MultiChannelProcessBlock<BiquadFilterParameters>
{
public:
    explicit BiquadFilter (int filterType = BiquadType::lowPass, int numSections = 1);

    void prepare (int newNumChannels, double newSampleRate) override;
    void reset() override;
    // Whether every section of every channel holds no memory (as after reset, or after silence
    // through a filter at rest).
    bool atRest() const noexcept;
    // Clears the memory of every section from firstSection on, on every channel.
    void clearSections (int firstSection) noexcept;
    void process (float* data, std::size_t count, std::size_t channel, const BiquadFilterParameters& parameters) override;

    // One call of process on channel 0 of each of several filters: on data in place, or on
    // source (+ addend, summed as VectorKit::add sums them) into data. A caller that reads only
    // every keepEvery-th output, from the first, may find the others unwritten.
    struct Job
    {
        BiquadFilter* filter = nullptr;
        float* data = nullptr;
        BiquadFilterParameters parameters;
        const float* source = nullptr;
        const float* addend = nullptr;
        std::size_t keepEvery = 1;
    };
    // One job alone: its input made up in data, then process.
    static void processJob (const Job& job, std::size_t count) noexcept;
    // Runs every job's call side by side through `lanes`, each giving what its process call
    // gives; jobs cut into other chunks, with another number of sections, addend or keepEvery
    // than the first run alone. The filters and buffers must all differ; the order of `jobs`
    // may change.
    static void processTogether (Job* jobs, std::size_t jobCount, std::size_t count,
                                 VectorKit::BiquadLanes lanes = VectorKit::biquadTogether) noexcept;
    // The widest lanes for sections side by side that `set`, this CPU and this build allow;
    // pick them outside the audio thread.
    static VectorKit::BiquadLanes lanesFor (FmLaneKernel::InstructionSet set) noexcept;

    // For owners that run several filters side by side: how process cuts a call of `count`
    // samples (every chunk but the last this long), the taps for a chunk's settings (the
    // coefficients are brought up to them as process would) and the memory of one section.
    static bool followsEverySample (const BiquadFilterParameters& parameters) noexcept
    {
        return parameters.frequency.useBuffer && parameters.resonance.useBuffer;
    }
    std::size_t chunkLength (const BiquadFilterParameters& parameters, std::size_t count) const noexcept
    {
        if (! followsEverySample (parameters))
            return count;
        return (std::size_t) std::max<std::uint64_t> (1, std::min<std::uint64_t> (maxBlockSize, count));
    }
    VectorKit::BiquadTaps tapsFor (float frequency, float resonance, float gain) noexcept
    {
        if (dirty || frequency != lastFrequency || resonance != lastResonance || gain != lastGain || type != lastType)
            updateCoefficients (frequency, resonance, gain);
        return { coefficients.b0, coefficients.b1, coefficients.b2, coefficients.a1, coefficients.a2 };
    }
    VectorKit::BiquadState& sectionState (int section, std::size_t channel) noexcept
    {
        return states[(std::size_t) section * (std::size_t) numChannels + channel];
    }

    int type = BiquadType::lowPass;
    // Sections run per channel; may change between calls but never above sectionsAllocated.
    int sections = 1;
    // Sections created per channel by prepare.
    int sectionsAllocated = 1;

    // The inputs of the coefficients in force.
    float lastFrequency = 0.0f;
    float lastResonance = 0.0f;
    float lastGain = 0.0f;
    bool dirty = false;
    int lastType = 0;
    BiquadCoefficients coefficients;

private:
    void allocateStates();
    void updateCoefficients (float frequency, float resonance, float gain) noexcept;

    // Section s of channel c lives at s * numChannels + c.
    std::vector<VectorKit::BiquadState> states;
};
