/*
 * Checks the host parameter layer that InstrumentProcessor builds from an FmDSPKernel's parameter
 * list. A minimal subclass supplies only the kernel and a stereo output. The tests compare what a
 * host is given against the kernel's own table and stored values: the parameter order and
 * identifiers, the default values and their texts, and one curved range.
 */
#include "engine/kernel/FmDSPKernel.h"
#include "plugin/InstrumentProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // The instrument's kernel and table behind the host parameters, without the preset library.
    class TableProcessor : public InstrumentProcessor
    {
    public:
        // Hands ownership of a fresh kernel to the base, which publishes the host parameters from
        // that kernel's list.
        TableProcessor()
            : InstrumentProcessor (std::make_unique<FmDSPKernel>(),
                                   BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true), "table")
        {
        }

        const juce::String getName() const override { return "Table"; }
        // Returns no editor, so the processor can exist without any GUI.
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    };
}

TEST (FmParameterListHost, HostParametersFollowTheTableOrder)
{
    TableProcessor processor;
    const auto& hostParameters = processor.getKernel().getParameterList()->hostParameters;
    const auto& published = processor.getParameters();

    ASSERT_EQ (published.size(), (int) hostParameters.size());
    // Position i of the published list must carry the identifier of the i-th table entry, so a
    // host that indexes parameters by number reaches the same descriptor as the kernel.
    for (int i = 0; i < published.size(); ++i)
    {
        // Only ranged parameters expose an identifier; a null here means the published parameter
        // is of another type.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (published[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID().toStdString(), hostParameters[(std::size_t) i]->name);
    }
}

// Two declared defaults lie below their ranges; the host and the kernel must see them clamped.
TEST (FmParameterListHost, DefaultsAsTheHostSeesThem)
{
    struct DefaultCase
    {
        const char* identifier;
        float value;
        const char* text;
    };

    // Each case pairs a parameter with its expected plain default and the text a host would
    // display for it; the choice-like entries expect a name rather than a number.
    const DefaultCase cases[] = {
        { "ReverbPreDelay", 10.0f, "10ms" },
        { "ArpeggiatorRepeat", 1.0f, "1" },
        { "ModWheelDestination1", 2.0f, "VibratoAmount" },
        { "MotionSeqStepsPerBeat", 2.0f, "16th" },
        { "Lfo1SyncRate", 3.0f, "1/2" },
        { "Operator4Volume", -90.0f, "-90dB" },
    };

    TableProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.identifier);
        auto* parameter = processor.parameters.getParameter (c.identifier);
        ASSERT_NE (parameter, nullptr);
        // The default is normalised, so it is converted back to plain units before being compared.
        const float normalised = parameter->getDefaultValue();
        EXPECT_NEAR (parameter->convertFrom0to1 (normalised), c.value, 1.0e-3f);
        EXPECT_EQ (parameter->getText (normalised, 64), juce::String (c.text));
        // The raw value in the parameter tree and the kernel's stored value, found through the
        // table descriptor, must both hold the same clamped default.
        EXPECT_NEAR (processor.parameters.getRawParameterValue (c.identifier)->load(), c.value, 1.0e-3f);

        const auto* descriptor = processor.getKernel().getParameterList()->findHostParameter (c.identifier);
        ASSERT_NE (descriptor, nullptr);
        EXPECT_NEAR (processor.getKernel().getParameterValue (descriptor->id), c.value, 1.0e-3f);
    }
}

TEST (FmParameterListHost, VolumeZeroDecibelsNormalisesThroughTheSquareCurve)
{
    TableProcessor processor;
    auto* volume = processor.parameters.getParameter ("Volume");
    ASSERT_NE (volume, nullptr);
    // The range is not linear: 0 maps to a normalised position well below 1, and the default must
    // sit at that same position.
    EXPECT_NEAR (volume->convertTo0to1 (0.0f), 0.9129f, 1.0e-3f);
    EXPECT_NEAR (volume->getDefaultValue(), 0.9129f, 1.0e-3f);
}
