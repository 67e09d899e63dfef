#pragma once

#include "tests/gui/toolkit/ControlsTestProcessor.h"

#include <cstdio>
#include <memory>

// Parameters for the further control families: integer bit masks and a float one (whose
// values need not be whole), switches, a run of step values, a lamp's published value and a
// display parameter that publishes nothing.
class ExtraParameterList : public ParameterList
{
public:
    static constexpr int stepCount = 20;

    enum Id
    {
        floatFlags, // 0..7, not stepped: values between whole numbers reach the controls
        byteFlags,  // integer 0..255
        switchA,    // on/off
        switchB,    // on/off
        switchC,    // on/off
        amount,     // 0..1
        mix,        // 0..1
        depth,      // 0..1
        level,      // -60..12 dB
        lamp,       // display only, one published value
        silent,     // display only, publishes nothing
        firstStep,  // stepCount steps -1..1, "Step01".."Step20"
        count = firstStep + stepCount
    };

    ExtraParameterList() : ParameterList (count)
    {
        addParameter (floatFlags, "FloatFlags", 0.0f, 7.0f, 0.0f, ParameterKind::Number);
        addParameter (byteFlags, "ByteFlags", 0.0f, 255.0f, 0.0f, ParameterKind::Integer, { ParameterFlag::Stepped });
        addParameter (switchA, "SwitchA", 0.0f, 1.0f, 0.0f, ParameterKind::OnOff, { ParameterFlag::Stepped });
        addParameter (switchB, "SwitchB", 0.0f, 1.0f, 1.0f, ParameterKind::OnOff, { ParameterFlag::Stepped });
        addParameter (switchC, "SwitchC", 0.0f, 1.0f, 0.0f, ParameterKind::OnOff, { ParameterFlag::Stepped });
        addParameter (amount, "Amount", 0.0f, 1.0f, 0.25f, ParameterKind::Number);
        addParameter (mix, "Mix", 0.0f, 1.0f, 0.0f, ParameterKind::Number);
        addParameter (depth, "Depth", 0.0f, 1.0f, 0.0f, ParameterKind::Number);
        addParameter (level, "Level", -60.0f, 12.0f, 0.0f, ParameterKind::Decibels);
        addUIParameter (lamp, "Lamp", 1);
        addUIParameter (silent, "Silent", 0);
        for (int i = 0; i < stepCount; ++i)
        {
            char name[16];
            std::snprintf (name, sizeof (name), "Step%02d", i + 1);
            addParameter (firstStep + i, name, -1.0f, 1.0f, 0.0f, ParameterKind::Number);
        }
    }

    std::vector<std::int64_t> getGlobalParameterIds() const override { return {}; }
};

class ExtraProcessor : public ControlsProcessor
{
public:
    ExtraProcessor() : ControlsProcessor (std::make_unique<ExtraParameterList>()) {}

    void setPlain (int id, float plain)
    {
        auto& p = host (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    float publishedValue (int id) { return getKernel().readDisplayValue (id); }
};
