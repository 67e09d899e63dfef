#pragma once

#include "tests/gui/toolkit/ControlsTestProcessor.h"

#include <string>
#include <vector>

// Parameters for the pads, the double filter, the double slider and the simple curve.
class PadAndFilterParameterList : public ParameterList
{
public:
    enum Id
    {
        padX,          // 0..100
        padY,          // 0..2
        padHold,       // 0..1, continuous: any value a host may send
        lowCutoff,     // 20 Hz .. 20 kHz, publishes the live frequency as a note
        lowResonance,  // -24 .. 24 dB, publishes its live value
        lowOn,         // on/off
        highCutoff,    // 20 Hz .. 20 kHz
        highResonance, // -24 .. 24 dB
        highOn,        // on/off
        highGain,      // dB, a decibel value that is not a resonance
        bandLow,       // 20 Hz .. 20 kHz
        bandHigh,      // 20 Hz .. 20 kHz
        curveShape,    // -1 .. 1, publishes its live value as a proportion
        curvePolarity, // 0 unipolar, 1 bipolar
        curveLevel,    // display only: the dot
        count
    };

    PadAndFilterParameterList() : ParameterList (count)
    {
        addParameter (padX, "PadX", 0.0f, 100.0f, 30.0f, ParameterKind::Number);
        addParameter (padY, "PadY", 0.0f, 2.0f, 1.5f, ParameterKind::Number);
        addParameter (padHold, "PadHold", 0.0f, 1.0f, 1.0f, ParameterKind::Number);
        addRangedParameter (lowCutoff, "LowCutoff", makeNumericRange (20.0f, 20000.0f, ParameterKind::Hertz), 8000.0f, 1);
        addRangedParameter (lowResonance, "LowResonance", makeNumericRange (-24.0f, 24.0f, ParameterKind::Decibels), 3.0f, 1);
        addParameter (lowOn, "LowOn", 0.0f, 1.0f, 1.0f, ParameterKind::OnOff, { ParameterFlag::Stepped });
        addRangedParameter (highCutoff, "HighCutoff", makeNumericRange (20.0f, 20000.0f, ParameterKind::Hertz), 100.0f, 1);
        addRangedParameter (highResonance, "HighResonance", makeNumericRange (-24.0f, 24.0f, ParameterKind::Decibels), 0.0f, 1);
        addParameter (highOn, "HighOn", 0.0f, 1.0f, 1.0f, ParameterKind::OnOff, { ParameterFlag::Stepped });
        addParameter (highGain, "HighGain", -12.0f, 12.0f, 0.0f, ParameterKind::Decibels);
        addParameter (bandLow, "BandLow", 20.0f, 20000.0f, 200.0f, ParameterKind::Hertz);
        addParameter (bandHigh, "BandHigh", 20.0f, 20000.0f, 5000.0f, ParameterKind::Hertz);
        addRangedParameter (curveShape, "CurveShape", makeNumericRange (-1.0f, 1.0f, ParameterKind::Number), 0.0f, 1);
        auto polarity = makeNumericRange (0.0f, 1.0f, ParameterKind::Integer, { ParameterFlag::Stepped });
        polarity.indexText = [] (int index) -> std::string { return index == 0 ? "UNI" : "BI"; };
        addRangedParameter (curvePolarity, "CurvePolarity", polarity, 0.0f);
        addUIParameter (curveLevel, "CurveLevel", 1);
    }

    std::vector<std::int64_t> getGlobalParameterIds() const override { return {}; }
};

struct PadAndFilterProcessor : ControlsProcessor
{
    PadAndFilterProcessor() : ControlsProcessor (std::make_unique<PadAndFilterParameterList>()) {}

    // Sets a plain value as the host would (listeners run at once, no undo step).
    void setPlain (int id, float value) { host (id).setValueNotifyingHost (host (id).convertTo0to1 (value)); }
};

// The identifiers of the parameters that change, in order, whoever changes them.
struct WriteRecorder : juce::AudioProcessorValueTreeState::Listener
{
    WriteRecorder (juce::AudioProcessorValueTreeState& s, std::vector<std::string> identifiers) : state (s), watched (std::move (identifiers))
    {
        for (const auto& id : watched)
            state.addParameterListener (id, this);
    }

    ~WriteRecorder() override
    {
        for (const auto& id : watched)
            state.removeParameterListener (id, this);
    }

    void parameterChanged (const juce::String& id, float value) override { writes.push_back ({ id.toStdString(), value }); }

    std::vector<std::string> order() const
    {
        std::vector<std::string> ids;
        for (const auto& w : writes)
            ids.push_back (w.first);
        return ids;
    }

    juce::AudioProcessorValueTreeState& state;
    std::vector<std::string> watched;
    std::vector<std::pair<std::string, float>> writes;
};
