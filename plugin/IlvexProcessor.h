#pragma once

#include "InstrumentProcessor.h"

// The instrument's processor: the FM kernel bound to the host.
class IlvexProcessor : public InstrumentProcessor
{
public:
    IlvexProcessor();

    const juce::String getName() const override { return "Keltro Ilvex"; }
    juce::AudioProcessorEditor* createEditor() override;
};
