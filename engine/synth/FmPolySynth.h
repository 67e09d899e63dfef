#pragma once

#include "FmMonoSynth.h"
#include "PolySynth.h"

#include "../modulation/Lfo.h"

#include <array>

class ParameterList;

// The instrument's fourteen voices with the vibrato LFO and the LFOs the voices share.
class FmPolySynth : public PolySynth<FmMonoSynth>
{
public:
    FmPolySynth (std::uint64_t numVoices, ParameterBufferList& list, const ParameterList& parameters, RandomSource& random);

    void prepare (int channels, double rate) override;
    void setTransport (const HostTransport& transport, double sampleOffset) override;
    void process (std::size_t n) override;

    // Stepped parameters that act on every voice; other ids are ignored.
    void setDiscreteParameter (int id, float value);

    // The instrument's output channel count: with one, voices are not panned.
    void setOutputChannelCount (int count) noexcept;

    const float* motionBuffer = nullptr;
    std::array<float, 2> lfoMeter {};
    Lfo vibratoLfo;
    std::array<WorkBuffer, 2> sharedLfo;
    WorkBuffer vibrato;
    std::array<int, 2> lfoModes {};

private:
    const float* globalBuffer (int id) const noexcept;
    void renderGlobalPitch (std::size_t n);
    void renderVoice (FmMonoSynth& v, std::size_t n);

    int filterSections = 1;
};
