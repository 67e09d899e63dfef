#pragma once

#include "gui/toolkit/UIContainer.h"

#include <array>
#include <string>
#include <vector>

// The container type numbers of the layout descriptions.
namespace ContainerType
{
    enum : int
    {
        Slider = 0,
        DoubleSlider = 1,
        Knob = 2,
        WaveformKnob = 3,
        OnOff = 4,
        OnOffGroup = 5,
        BitFlagsGroup = 6,
        SimpleButton = 7,
        XYControl = 8,
        TimeStopXYControl = 9,
        XYMidi = 10,
        Filter = 11,
        DoubleFilter = 12,
        Radio = 13,
        PeakMeter = 14,
        LED = 15,
        DropdownList = 16,
        MultiOscilloscope = 17,
        Granulizer = 18,
        StepSequencer = 19,
        CurveSequencer = 20,
        Waveshaper = 21,
        Phaser = 22,
        Mutable = 23,
        ADSR = 24,
        Firefly = 25,
        Wavetable = 26,
        TableWaveshaper = 27,
        SimpleCurve = 28,
        Compressor = 29,
        MultibandCompressor = 30,
        DoubleCompressor = 31,
        SampleView = 32
    };
}

// The descriptors of the two filters of a double filter, sorted out of one list by kind.
struct DoubleFilterDescriptors
{
    struct Filter
    {
        Parameter* cutoff = nullptr;
        Parameter* resonance = nullptr;
        Parameter* gain = nullptr;
        Parameter* onSwitch = nullptr;
    };

    // On/off switches, frequencies and decibel values (resonance when the identifier holds
    // "Res", else gain) fill the first filter's slot, then the second's; a third of a role
    // replaces the second. Descriptors of other kinds or classes are skipped.
    static DoubleFilterDescriptors sort (const std::vector<ParameterBase*>& descriptors);

    std::array<Filter, 2> filters;
};

// Builds the container a layout description names. The caller owns the result.
class ContainerBuilder
{
public:
    virtual ~ContainerBuilder() = default;

    // A new container, or null when the type is unknown, its family is not part of this
    // build, or the description lacks what the type needs. Never throws.
    virtual UIContainer* createContainer (ParameterBase* parameter, std::string label, unsigned type,
                                          std::vector<ParameterBase*> extras, std::vector<std::string> strings,
                                          std::vector<float> values);
};
