#pragma once

#include "engine/kernel/DSPKernel.h"
#include "engine/parameters/ParameterList.h"

#include <vector>

// A few parameters of every kind the kernel treats differently, for tests that need a list
// without the instrument's whole table.
class SmallParameterList : public ParameterList
{
public:
    enum Id
    {
        volume,        // dB, linear ramp
        mode,          // stepped
        ratio,         // choice values
        cutoff,        // Hertz, smoothed in notes
        linearCutoff,  // Hertz, smoothed in Hz
        mix,           // percent, scale 0.01
        voices,        // integer without choices: rounded targets
        meter,         // display only
        count
    };

    SmallParameterList() : ParameterList (count)
    {
        addParameter (volume, "Volume", -70.0f, 6.0f, 0.0f, ParameterKind::Decibels);
        addParameter (mode, "Mode", 0.0f, 3.0f, 0.0f, ParameterKind::Integer, { ParameterFlag::Stepped });
        addRangedParameter (ratio, "Ratio", makeChoiceRange ({ 0.5f, 1.0f, 2.0f, 3.0f }), 1.0f);
        addRangedParameter (cutoff, "Cutoff", withCurve (makeNumericRange (20.0f, 20000.0f, ParameterKind::Hertz), ParameterCurves::note), 1000.0f, 1);
        addParameter (linearCutoff, "LinearCutoff", 20.0f, 20000.0f, 1000.0f, ParameterKind::Hertz, { ParameterFlag::LinearHertz });
        addParameter (mix, "Mix", 0.0f, 100.0f, 50.0f, ParameterKind::Percent, {}, 0.01f);
        addParameter (voices, "Voices", 1.0f, 8.0f, 0.0f, ParameterKind::Integer);
        addUIParameter (meter, "Meter", 2);
    }

    std::vector<std::int64_t> getGlobalParameterIds() const override { return { volume }; }
    std::vector<std::int64_t> getRandomiseExclusions() const override { return { volume }; }
};

// A kernel over the small list that records what reaches it.
class RecordingKernel : public DSPKernel
{
public:
    struct Call
    {
        int numSamples;
        int startOffset;
        std::vector<std::vector<std::uint8_t>> midi;
    };

    RecordingKernel()
    {
        bindParameterList (std::make_unique<SmallParameterList>());
    }

    void resetProcessing() override { ++resets; }
    void setDiscreteParameter (int id, float value) override { discrete.push_back ({ id, value }); }

    void process (int numSamples, int startOffset, int subBlockIndex) override
    {
        DSPKernel::process (numSamples, startOffset, subBlockIndex);
        pendingCall.numSamples = numSamples;
        pendingCall.startOffset = startOffset;
        calls.push_back (pendingCall);
        pendingCall = {};
    }

    void handleMidiMessage (const std::uint8_t* data, int size, std::int64_t, std::int64_t) override
    {
        pendingCall.midi.emplace_back (data, data + size);
    }

    std::vector<Call> calls;
    Call pendingCall {};
    std::vector<std::pair<int, float>> discrete;
    int resets = 0;
};
