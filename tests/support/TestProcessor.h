/*
 * Wraps a RecordingKernel in an InstrumentProcessor with one stereo output, so tests can inspect
 * what the processor passes to the kernel.
 */
#pragma once

#include "tests/support/SmallParameterList.h"

#include "plugin/InstrumentProcessor.h"

// An instrument processor over the recording kernel and the small parameter list.
class TestProcessor : public InstrumentProcessor
{
public:
    TestProcessor()
        : InstrumentProcessor (std::make_unique<RecordingKernel>(),
                               BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true), "test")
    {
    }

    const juce::String getName() const override { return "Test"; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    // The cast holds because the constructor always installs a RecordingKernel.
    RecordingKernel& recorder() { return static_cast<RecordingKernel&> (getKernel()); }
};
