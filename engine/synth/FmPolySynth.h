#pragma once

#include "engine/synth/FmMonoSynth.h"
#include "engine/synth/PolySynth.h"

#include "engine/blocks/BiquadFilter.h"
#include "engine/blocks/FmLanes.h"
#include "engine/modulation/Lfo.h"
#include "engine/vector/VectorKernels.h"

#include <array>
#include <cstdint>

class ParameterList;

// The instrument's fourteen voices with the vibrato LFO and the LFOs the voices share.
class FmPolySynth : public PolySynth<FmMonoSynth>
{
public:
    FmPolySynth (std::uint64_t numVoices, ParameterBufferList& list, const ParameterList& parameters, RandomSource& random);

    void prepare (int channels, double rate) override;
    void setTransport (const HostTransport& transport, double sampleOffset) override;
    // Renders the voices that have a note or a tail; with none of them, nothing renders.
    void process (std::size_t n) override;
    bool isSounding() const noexcept;

    // Stepped parameters that act on every voice; other ids are ignored.
    void setDiscreteParameter (int id, float value);

    // The instrument's output channel count: with one, voices are not panned.
    void setOutputChannelCount (int count) noexcept;
    // Writes the sounding voices, with their volume and pan, times voiceGain into the n samples of
    // each channel from `offset` on (channel 0 left, the others right); null channels are skipped.
    void mixVoices (float* const* channels, int channelCount, std::size_t offset, std::size_t n) const noexcept;

    const float* motionBuffer = nullptr;
    // The owner knows motionBuffer holds one value throughout the block.
    bool motionBufferHolds = false;
    std::array<float, 2> lfoMeter {};
    Lfo vibratoLfo;
    std::array<WorkBuffer, 2> sharedLfo;
    WorkBuffer vibrato;
    std::array<int, 2> lfoModes {};
    // Renders the operators of the sounding voices, one voice per lane.
    FmLaneKernel laneKernel;

private:
    const float* globalBuffer (int id) const noexcept { return parameterBuffers->readBuffer (0, id); }
    void renderGlobalPitch (std::size_t n);
    // A voice's modulation and operator inputs; true when it joins the lanes.
    bool renderVoice (FmMonoSynth& v, std::size_t n);
    // The operators of the first `rendered` voices in laneVoices, into each voice's output.
    void renderOperators (std::size_t rendered, std::size_t n);
    // Drive and filter of the first `rendered` voices in laneVoices, their filters side by side.
    void renderAfterOperators (std::size_t rendered, std::size_t n);
    // Nothing sounds: the LFOs only move on, so a note played later finds them where they
    // would have been.
    void skipLfos (std::size_t n);
    // The voices into one or two channels, each voice in one pass over both.
    void mixInto (float* left, float* right, std::size_t n) const noexcept;

    static constexpr std::size_t minimumLaneVoices = 3;
    // The inputs of the global pitch offset when they last held, compared bit for bit; the
    // offset buffer holds their sum over heldPitchLength samples (0: it holds nothing known).
    struct HeldPitchInputs
    {
        std::array<float, 5> values {}; // bend range, bend, octave, tune, fine
        std::uint32_t present = 0;      // which of octave, tune and fine have a buffer
    };
    HeldPitchInputs heldPitchInputs;
    std::size_t heldPitchLength = 0;
    LfoInputs vibratoInputs;
    bool vibratoRendered = false;
    std::array<bool, 2> sharedLfoWritten {};
    // The shared LFO's wave holds one value for the block, tested once for all voices.
    std::array<bool, 2> sharedLfoHolds {};
    // The voices' slot amounts, looked up once per block for all of them.
    FmMonoSynth::SlotAmounts slotAmounts;
    FmMonoSynth::TransportSeen transportSeen;
    // The active voices and voice 0, which carries the shared LFOs.
    std::uint32_t activeVoicesAndFirst() const noexcept { return voices.empty() ? 0u : activeVoices | 1u; }
    bool motionHolds = false;
    int filterSections = 1;
    std::array<FmVoiceLane, maxVoices> lanes;
    std::array<FmMonoSynth*, maxVoices> laneVoices {};
    // Up to two filters a voice in one round: its DC filter and its cutoff smoother.
    std::array<BiquadFilter::Job, 2 * maxVoices> voiceFilters;
    // The voice filters' lanes, as wide as the operators' (chosen in prepare).
    VectorKit::BiquadLanes filterLanes = VectorKit::biquadTogether;
    // The voice mix, as wide as the operators' lanes (chosen in prepare).
    VoicePasses::Mix mixSounding = &VoicePasses::mixPortable;
    std::array<DriveStageParameters, maxVoices> driveSettings;
    std::array<FilterStage::Settings, maxVoices> filterSettings;
    std::array<bool, maxVoices> driving {};
    std::array<bool, maxVoices> filtering {};
    // The voices' main filter chunk starts, converted to Hz together; a voice whose starts do
    // not fit converts its own.
    static constexpr std::size_t chunkStartsTogether = 4 * maxVoices;
    alignas (64) std::array<float, chunkStartsTogether + VectorKernels::batchSize> chunkStartHz {};
    std::array<std::size_t, maxVoices> chunkStartsAt {};
};
