#pragma once

#include "tests/gui/toolkit/ControlsTestProcessor.h"

#include <juce_core/juce_core.h>

#include <memory>

// Parameters for the compressor, multiband, table and phaser views: published display values
// of the sizes those views read, thresholds in dB, a table position in percent with an offset,
// and a phaser frequency in Hertz.
class DynamicsParameterList : public ParameterList
{
public:
    enum Id
    {
        compressorView,  // display only: threshold, slope, knee, level, make-up
        attack,          // 0..100
        release,         // 0..1
        upperThreshold,  // -60..0 dB
        lowerThreshold,  // -60..0 dB
        doubleLevel,     // display only: one level
        bandLevels,      // display only: marker and meter level of three bands
        silent,          // display only, publishes nothing
        position,        // 0..100 %, publishes its value
        offset,          // -100..100, publishes its value
        symmetry,        // on/off
        phaserMix,       // 0..1
        phaserFrequency, // 1..200000 Hz
        firstBand,       // three bands of lower, upper, lower ratio, upper ratio
        count = firstBand + 12
    };

    DynamicsParameterList() : ParameterList (count)
    {
        addUIParameter (compressorView, "CompressorView", 5);
        addParameter (attack, "CompressorAttack", 0.0f, 100.0f, 30.0f, ParameterKind::Number);
        addParameter (release, "CompressorRelease", 0.0f, 1.0f, 0.5f, ParameterKind::Number);
        addParameter (upperThreshold, "UpperThreshold", -60.0f, 0.0f, -10.0f, ParameterKind::Decibels);
        addParameter (lowerThreshold, "LowerThreshold", -60.0f, 0.0f, -40.0f, ParameterKind::Decibels);
        addUIParameter (doubleLevel, "DoubleLevel", 1);
        addUIParameter (bandLevels, "BandLevels", 6);
        addUIParameter (silent, "Silent", 0);
        addRangedParameter (position, "TablePosition", makeNumericRange (0.0f, 100.0f, ParameterKind::Percent), 0.0f, 1);
        addRangedParameter (offset, "TableOffset", makeNumericRange (-100.0f, 100.0f, ParameterKind::Number), 0.0f, 1);
        addParameter (symmetry, "TableSymmetry", 0.0f, 1.0f, 0.0f, ParameterKind::OnOff, { ParameterFlag::Stepped });
        addParameter (phaserMix, "PhaserMix", 0.0f, 1.0f, 0.5f, ParameterKind::Number);
        addParameter (phaserFrequency, "PhaserFrequency", 1.0f, 200000.0f, 1000.0f, ParameterKind::Hertz);
        const char* const bands[] = { "Low", "Mid", "High" };
        const char* const roles[] = { "Lower", "Upper", "LowerRatio", "UpperRatio" };
        for (int b = 0; b < 3; ++b)
            for (int r = 0; r < 4; ++r)
            {
                const bool ratio = r >= 2;
                const auto name = (juce::String (bands[b]) + roles[r] + (ratio ? "" : "Threshold")).toStdString();
                addParameter (firstBand + 4 * b + r, name, ratio ? 1.0f : -60.0f, ratio ? 20.0f : 0.0f,
                              ratio ? 2.0f : (r == 0 ? -40.0f : -10.0f), ratio ? ParameterKind::Number : ParameterKind::Decibels);
            }
    }

    std::vector<std::int64_t> getGlobalParameterIds() const override { return {}; }
};

class DynamicsProcessor : public ControlsProcessor
{
public:
    using Id = DynamicsParameterList::Id;

    DynamicsProcessor() : ControlsProcessor (std::make_unique<DynamicsParameterList>()) {}

    void setPlain (int id, float plain)
    {
        auto& p = host (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    // Writes a display buffer from its first float on, as the audio thread publishes it.
    void publish (int id, std::initializer_list<float> values)
    {
        float* buffer = kernel().parameterDisplayValues[(size_t) id];
        for (float v : values)
            *buffer++ = v;
    }

    ParameterUI* display (int id) { return dynamic_cast<ParameterUI*> (anyDescriptor (id)); }
    std::vector<Parameter*> bandDescriptors (int count)
    {
        std::vector<Parameter*> list;
        for (int i = 0; i < count; ++i)
            list.push_back (descriptor (Id::firstBand + i % 12));
        return list;
    }
};
